#ifndef BEKITS_LOCKER_H
#define BEKITS_LOCKER_H

/* Support Kit: a lock that the thread holding it may take again. */

#include "OS.h"

class BEKITS_EXPORT BLocker {
  public:
    BLocker();
    explicit BLocker(const char* name);
    virtual ~BLocker();
    BLocker(const BLocker&) = delete;
    BLocker& operator=(const BLocker&) = delete;

    /* False when the lock is being deleted. */
    bool Lock();
    void Unlock();
    bool IsLocked() const;
    thread_id LockingThread() const;

  private:
    int32 count; // benaphore count: 1 free, below 1 held or waited for
    sem_id sem;  // where waiters sleep
    thread_id owner;
    int32 nesting; // how many times the owner took it
};

#endif
