#ifndef NUV_TESTS_SUPPORT_ALLOCATIONSWEEP_H
#define NUV_TESTS_SUPPORT_ALLOCATIONSWEEP_H

// A program run in a child once with each of its allocations failing in
// turn. The program arms FailAllocation(failAt) before its calls and ends
// with SweepDone(), which prints how many allocations it counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ChildProcess.h"
#include "support/FailingAlloc.h"

namespace nuv_test {

inline int SweepDone() {
    const long counted = AllocationsSinceArmed();
    FailAllocation(0);
    std::printf("done %ld\n", counted);
    return 0;
}

// Counts the program's allocations in a run failing none, then runs it
// once for each failing; every run must end normally with status 0 and
// reach SweepDone.
inline void SweepAllocations(long& failAt, int (*program)()) {
    failAt = 0;
    auto counted = RunInChild(program);
    ASSERT_TRUE(counted.exited) << counted.signal << counted.err;
    const size_t at = counted.out.find("done ");
    ASSERT_NE(at, std::string::npos) << counted.out;
    const long count = std::atol(counted.out.c_str() + at + 5);
    ASSERT_GE(count, 10);
    for (failAt = 1; failAt <= count; ++failAt) {
        SCOPED_TRACE(failAt);
        auto child = RunInChild(program);
        EXPECT_TRUE(child.exited) << "signal " << child.signal << "\n" << child.err;
        EXPECT_EQ(child.status, 0) << child.out;
        EXPECT_NE(child.out.find("done "), std::string::npos) << child.out;
    }
}

} // namespace nuv_test

#endif
