#ifndef NUV_CORE_POSIX_BENAPHORE_H
#define NUV_CORE_POSIX_BENAPHORE_H

#include <semaphore.h>

#include "NuvLib/Core.h"

/** The lock each locked queue owns, on a POSIX semaphore; starts free.
    Construction and Lock are the library's; only Release is exported. */
class Nuv_Benaphore {
  public:
    Nuv_Benaphore();
    ~Nuv_Benaphore();
    Nuv_Benaphore(const Nuv_Benaphore&) = delete;
    Nuv_Benaphore& operator=(const Nuv_Benaphore&) = delete;
    /** Whether the benaphore is now held. */
    bool Lock();
    /** Lets one waiter through. */
    NUV_EXPORT void Release();

  private:
    sem_t sem;
    uint8_t valid;
};

#endif
