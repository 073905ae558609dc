#include <OS.h>
#include <cstdlib>

#include "NuvLib/Core.h"

struct Nuv_Lock {
    int32_t count; // unused
    sem_id sem;
    uint8_t valid;
};

// Null when the record cannot be allocated or its semaphore not created;
// the other operations treat a null handle as a lock that is not valid.
Nuv_Lock* Nuv_LockCreate() {
    auto* lock = static_cast<Nuv_Lock*>(std::calloc(1, sizeof(Nuv_Lock)));
    if (lock == nullptr)
        return nullptr;
    lock->sem = create_sem(0, "Nuv_Lock");
    if (lock->sem < 0) {
        std::free(lock);
        return nullptr;
    }
    lock->valid = 1;
    return lock;
}

bool Nuv_LockAcquire(Nuv_Lock* lock) {
    return lock != nullptr && lock->valid && acquire_sem(lock->sem) == B_OK;
}

void Nuv_LockRelease(Nuv_Lock* lock) {
    if (lock != nullptr)
        release_sem(lock->sem);
}

void Nuv_LockDelete(Nuv_Lock* lock) {
    if (lock == nullptr)
        return;
    release_sem(lock->sem);
    delete_sem(lock->sem);
    std::free(lock);
}
