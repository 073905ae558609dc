#ifndef NUV_TESTS_SUPPORT_FAILINGALLOC_H
#define NUV_TESTS_SUPPORT_FAILINGALLOC_H

// One allocation that fails on demand, the way a machine out of memory
// fails it: the program's malloc, calloc and realloc stand in for the C
// library's (for every library it loads, Xlib included) and the Nth call
// after FailAllocation(n) returns null. Include in one source file of a
// test program. The sanitizer builds bring their own allocator, so there
// kAllocationFailures is false and the tests skip.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>

namespace nuv_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationFailures = false;
#else
constexpr bool kAllocationFailures = true;
#endif

// Calls left before the failing one; negative once it failed.
inline std::atomic<long> gAllocationsLeft{-1};
// Calls counted since the last FailAllocation.
inline std::atomic<long> gAllocations{0};
// Which callers' allocations count (and may fail): all when null. Given the
// caller's object and the exported function it lies in, when known.
using CallerFilter = bool (*)(const Dl_info& caller);
inline std::atomic<CallerFilter> gCallerFilter{nullptr};

// The nth allocation from now (1 for the next) fails; 0 fails none but
// still counts.
inline void FailAllocation(long n, CallerFilter filter = nullptr) {
    gCallerFilter = filter;
    gAllocations = 0;
    gAllocationsLeft = n > 0 ? n - 1 : LONG_MAX;
}

inline long AllocationsSinceArmed() {
    return gAllocations;
}

inline bool Counts(void* caller) {
    const CallerFilter filter = gCallerFilter;
    if (!filter) {
        return true;
    }
    // dladdr does not allocate, but stay out of the filter when it would.
    static thread_local bool inside = false;
    if (inside) {
        return false;
    }
    inside = true;
    Dl_info info = {};
    const bool counts = dladdr(caller, &info) != 0 && filter(info);
    inside = false;
    return counts;
}

inline bool AllocationFails(void* caller) {
    if (gAllocationsLeft < 0 || !Counts(caller)) {
        return false;
    }
    gAllocations++;
    long left = gAllocationsLeft.load();
    while (left >= 0 && !gAllocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 0) {
        return false;
    }
    errno = ENOMEM;
    return true;
}

} // namespace nuv_test

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
    return nuv_test::AllocationFails(__builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    return nuv_test::AllocationFails(__builtin_return_address(0)) ? nullptr
                                                                  : __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    return nuv_test::AllocationFails(__builtin_return_address(0)) ? nullptr
                                                                  : __libc_realloc(block, size);
}
}
#endif

#endif
