// The wrapper the linker puts in place of pthread_create (--wrap).

#include "support/FailingThreadStart.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> failing{0};

} // namespace

namespace nuv_test {

void FailThreadStarts(int count) {
    failing = count;
}

} // namespace nuv_test

extern "C" int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                     void* (*start)(void*), void* arg) {
    int left = failing.load();
    while (left > 0 && !failing.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0)
        return EAGAIN;
    return __real_pthread_create(thread, attr, start, arg);
}
