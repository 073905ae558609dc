#include <cstdlib>

#include "NuvLib/Core.h"
// The platform's semaphore, from the include path of the object library
// that compiles this file.
#include "LockSemaphore.h"

struct Nuv_Lock {
    int32_t count; // unused
    Nuv_LockSemaphore sem;
    uint8_t valid;
};

// Null when the record cannot be allocated or its semaphore not created;
// the other operations treat a null handle as a lock that is not valid.
Nuv_Lock* Nuv_LockCreate() {
    auto* lock = static_cast<Nuv_Lock*>(std::calloc(1, sizeof(Nuv_Lock)));
    if (lock == nullptr)
        return nullptr;
    if (!Nuv_LockSemaphoreCreate(lock->sem)) {
        std::free(lock);
        return nullptr;
    }
    lock->valid = 1;
    return lock;
}

bool Nuv_LockAcquire(Nuv_Lock* lock) {
    return lock != nullptr && lock->valid && Nuv_LockSemaphoreWait(lock->sem);
}

void Nuv_LockRelease(Nuv_Lock* lock) {
    if (lock != nullptr)
        Nuv_LockSemaphorePost(lock->sem);
}

void Nuv_LockDelete(Nuv_Lock* lock) {
    if (lock == nullptr)
        return;
    Nuv_LockSemaphorePost(lock->sem);
    Nuv_LockSemaphoreDestroy(lock->sem);
    std::free(lock);
}
