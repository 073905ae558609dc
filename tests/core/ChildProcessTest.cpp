#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "support/ChildProcess.h"

using nuv_test::RunInChild;

namespace {

TEST(ChildProcess, CapturesStatusAndBothStreamsApart) {
    std::printf("parent, unflushed ");
    auto child = RunInChild([] {
        std::printf("out");
        std::fprintf(stderr, "err");
        return 3;
    });
    std::printf("\n");
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 3);
    EXPECT_EQ(child.out, "out");
    EXPECT_EQ(child.err, "err");
    EXPECT_FALSE(child.timedOut);
}

// More than a pipe holds must not stall the child.
TEST(ChildProcess, CapturesLargeOutput) {
    auto child = RunInChild([] {
        for (int i = 0; i < 100000; ++i)
            std::fputs("0123456789", stdout);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.out.size(), 1000000u);
}

TEST(ChildProcess, ReportsSignalsAndTimeouts) {
    auto killed = RunInChild([] {
        std::raise(SIGABRT);
        return 0;
    });
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGABRT);

    auto stuck = RunInChild(
        [] {
            for (;;)
                pause();
            return 0;
        },
        200);
    EXPECT_TRUE(stuck.timedOut);
    EXPECT_EQ(stuck.signal, SIGKILL);
}

} // namespace
