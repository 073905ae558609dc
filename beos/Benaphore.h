#ifndef NUV_BEOS_BENAPHORE_H
#define NUV_BEOS_BENAPHORE_H

#include <OS.h>

#include "NuvLib/Core.h"

/* The lock each locked queue owns: an atomic count in front of a
   semaphore named "LockedQueue", which is touched only when another thread
   holds or waits for the benaphore. Starts free. */
class Nuv_Benaphore {
  public:
    Nuv_Benaphore();
    /* A count of tokens instead of a lock: starts with none, Lock takes one
       (waiting while there is none) and Release gives one; the semaphore is
       named name. */
    explicit Nuv_Benaphore(const char* name);
    /* Takes the benaphore (a token counter does not wait for a token), then
       wakes every thread still waiting for it (they fail) and deletes the
       semaphore. */
    ~Nuv_Benaphore();
    Nuv_Benaphore(const Nuv_Benaphore&) = delete;
    Nuv_Benaphore& operator=(const Nuv_Benaphore&) = delete;
    /* Whether the benaphore is now held. */
    bool Lock();
    /* Lock, giving up after timeout microseconds (never when negative);
       whether it is now held. */
    bool LockWithin(bigtime_t timeout);
    NUV_EXPORT void Release();
    /* Whether its semaphore was created; without one Lock fails at once. */
    bool Valid() const { return sem >= 0; }

  private:
    int32 count; // changed only by atomic addition
    sem_id sem;
    uint8 valid;
    bool counter;
};

#endif
