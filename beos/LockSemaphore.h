#ifndef NUV_BEOS_LOCKSEMAPHORE_H
#define NUV_BEOS_LOCKSEMAPHORE_H

#include <OS.h>

/* The semaphore of a Nuv_Lock: a kernel semaphore named "Nuv_Lock",
   created at 0. */
using Nuv_LockSemaphore = sem_id;

inline bool Nuv_LockSemaphoreCreate(Nuv_LockSemaphore& sem) {
    sem = create_sem(0, "Nuv_Lock");
    return sem >= 0;
}

inline bool Nuv_LockSemaphoreWait(Nuv_LockSemaphore& sem) {
    return acquire_sem(sem) == B_OK;
}

inline void Nuv_LockSemaphorePost(Nuv_LockSemaphore& sem) {
    release_sem(sem);
}

inline void Nuv_LockSemaphoreDestroy(Nuv_LockSemaphore& sem) {
    delete_sem(sem);
}

#endif
