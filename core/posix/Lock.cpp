#include <cerrno>
#include <cstdlib>
#include <semaphore.h>

#include "NuvLib/Core.h"

struct Nuv_Lock {
    int32_t count; // unused
    sem_t sem;
    uint8_t valid;
};

// Null when the record cannot be allocated or its semaphore not created;
// the other operations treat a null handle as a lock that is not valid.
Nuv_Lock* Nuv_LockCreate() {
    auto* lock = static_cast<Nuv_Lock*>(std::calloc(1, sizeof(Nuv_Lock)));
    if (lock == nullptr)
        return nullptr;
    if (sem_init(&lock->sem, 0, 0) != 0) {
        std::free(lock);
        return nullptr;
    }
    lock->valid = 1;
    return lock;
}

bool Nuv_LockAcquire(Nuv_Lock* lock) {
    if (lock == nullptr || !lock->valid)
        return false;
    int rc;
    while ((rc = sem_wait(&lock->sem)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

void Nuv_LockRelease(Nuv_Lock* lock) {
    if (lock != nullptr)
        sem_post(&lock->sem);
}

void Nuv_LockDelete(Nuv_Lock* lock) {
    if (lock == nullptr)
        return;
    sem_post(&lock->sem);
    sem_destroy(&lock->sem);
    std::free(lock);
}
