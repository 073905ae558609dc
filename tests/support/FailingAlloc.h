#ifndef NUV_TESTS_SUPPORT_FAILINGALLOC_H
#define NUV_TESTS_SUPPORT_FAILINGALLOC_H

// One allocation that fails on demand, the way a machine out of memory
// fails it: the program's malloc, calloc and realloc stand in for the C
// library's (for every library it loads, Xlib included) and the Nth call
// after FailAllocation(n) returns null. Include in one source file of a
// test program. The sanitizer builds bring their own allocator, so there
// kAllocationFailures is false and the tests skip.

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace nuv_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationFailures = false;
#else
constexpr bool kAllocationFailures = true;
#endif

// Calls left before the failing one; negative when none is to fail.
inline std::atomic<long> gAllocationsLeft{-1};
// Calls counted since the last FailAllocation.
inline std::atomic<long> gAllocations{0};

// The nth allocation from now (1 for the next) fails; 0 fails none but
// still counts.
inline void FailAllocation(long n) {
    gAllocations = 0;
    gAllocationsLeft = n > 0 ? n - 1 : -1;
}

inline long AllocationsSinceArmed() {
    return gAllocations;
}

inline bool AllocationFails() {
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
    return nuv_test::AllocationFails() ? nullptr : __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    return nuv_test::AllocationFails() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    return nuv_test::AllocationFails() ? nullptr : __libc_realloc(block, size);
}
}
#endif

#endif
