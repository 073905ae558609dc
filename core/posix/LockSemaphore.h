#ifndef NUV_CORE_POSIX_LOCKSEMAPHORE_H
#define NUV_CORE_POSIX_LOCKSEMAPHORE_H

#include <cerrno>
#include <semaphore.h>

/* The semaphore of a Nuv_Lock, and the wait the benaphore and the X connection
   lock use too: unnamed and process-private, created at 0. */
using Nuv_LockSemaphore = sem_t;

inline bool Nuv_LockSemaphoreCreate(Nuv_LockSemaphore& sem) {
    return sem_init(&sem, 0, 0) == 0;
}

/* Resumed when a signal interrupts the wait. */
inline bool Nuv_LockSemaphoreWait(Nuv_LockSemaphore& sem) {
    int rc;
    while ((rc = sem_wait(&sem)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

inline void Nuv_LockSemaphorePost(Nuv_LockSemaphore& sem) {
    sem_post(&sem);
}

inline void Nuv_LockSemaphoreDestroy(Nuv_LockSemaphore& sem) {
    sem_destroy(&sem);
}

#endif
