#include "core/posix/Benaphore.h"
#include "core/posix/LockSemaphore.h"

// A semaphore that cannot be created leaves the benaphore invalid, so every
// queue operation returns at once instead of waiting on it.
Nuv_Benaphore::Nuv_Benaphore() : valid(sem_init(&sem, 0, 0) == 0) {
    if (valid)
        Release();
}

Nuv_Benaphore::~Nuv_Benaphore() {
    if (!valid)
        return;
    Lock();
    Release();
    sem_destroy(&sem);
}

bool Nuv_Benaphore::Lock() {
    if (!valid)
        return false;
    return Nuv_LockSemaphoreWait(sem) && valid != 0;
}

void Nuv_Benaphore::Release() {
    if (valid)
        sem_post(&sem);
}
