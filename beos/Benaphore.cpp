#include "beos/Benaphore.h"

// A semaphore that cannot be created leaves the benaphore invalid, so every
// queue operation returns at once instead of waiting on it.
Nuv_Benaphore::Nuv_Benaphore()
    : count(0), sem(create_sem(0, "LockedQueue")), valid(sem >= 0), counter(false) {
    if (valid)
        Release();
}

Nuv_Benaphore::Nuv_Benaphore(const char* name)
    : count(0), sem(create_sem(0, name)), valid(sem >= 0), counter(true) {}

Nuv_Benaphore::~Nuv_Benaphore() {
    if (!valid)
        return;
    if (!counter)
        Lock();
    // Waiters wake to find the benaphore no longer valid.
    __atomic_store_n(&valid, uint8(0), __ATOMIC_RELEASE);
    while (__atomic_load_n(&count, __ATOMIC_ACQUIRE) <= 0)
        Release();
    delete_sem(sem);
}

bool Nuv_Benaphore::Lock() {
    return LockWithin(-1);
}

bool Nuv_Benaphore::LockWithin(bigtime_t timeout) {
    if (atomic_add(&count, -1) <= 0) {
        if (!__atomic_load_n(&valid, __ATOMIC_ACQUIRE))
            return false;
        status_t got =
            timeout < 0 ? acquire_sem(sem) : acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, timeout);
        if (got == B_TIMED_OUT) {
            // Leave the count of waiters, unless a Release has already
            // counted on this one: then its token is on the way and ours.
            int32 now = __atomic_load_n(&count, __ATOMIC_ACQUIRE);
            while (now < 0)
                if (__atomic_compare_exchange_n(&count, &now, now + 1, false, __ATOMIC_ACQ_REL,
                                                __ATOMIC_ACQUIRE))
                    return false;
            got = acquire_sem(sem);
        }
        if (got != B_OK)
            return false;
    }
    return __atomic_load_n(&valid, __ATOMIC_ACQUIRE) != 0;
}

void Nuv_Benaphore::Release() {
    if (atomic_add(&count, 1) < 0)
        release_sem(sem);
}
