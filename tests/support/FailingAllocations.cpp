// The replacement operator new of FailingAllocations.h, over malloc. In a
// file of its own: seen beside the allocations it serves, the compiler
// takes its free for a mismatched delete.

#include "support/FailingAllocations.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> limit{SIZE_MAX};

} // namespace

namespace nuv_test {

void FailAllocationsOver(std::size_t bytes) {
    limit = bytes;
}

void StopFailingAllocations() {
    limit = SIZE_MAX;
}

} // namespace nuv_test

void* operator new(std::size_t size) {
    if (size <= limit)
        if (void* p = std::malloc(size ? size : 1))
            return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
