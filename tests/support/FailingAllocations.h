#ifndef NUV_TESTS_SUPPORT_FAILINGALLOCATIONS_H
#define NUV_TESTS_SUPPORT_FAILINGALLOCATIONS_H

// A test program that links FailingAllocations.cpp gets a global operator
// new that can be told to fail, for the paths that handle running out of
// memory.

#include <cstddef>

namespace nuv_test {

// From now on, operator new throws std::bad_alloc (its nothrow form gives
// null) for every request of more than `bytes` bytes.
void FailAllocationsOver(std::size_t bytes);
void StopFailingAllocations();

} // namespace nuv_test

#endif
