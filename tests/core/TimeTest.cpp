#include <atomic>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "NuvLib/Core.h"
#include "support/ChildProcess.h"

using nuv_test::RunInChild;

namespace {

// Clock checks need a process whose clock has not been read yet.
TEST(Time, FirstValueIsWithinTheSecondAndCountsMilliseconds) {
    auto child = RunInChild([] {
        int32_t first = Nuv_TimeValueMS();
        if (first < 0 || first >= 1000)
            return 1;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int32_t later = Nuv_TimeValueMS() - first;
        return later >= 1000 && later < 3000 ? 0 : 2;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
}

// However the first calls interleave, the base is set once, no value lies
// before the first second and none exceeds a value read afterwards.
TEST(Time, ConcurrentFirstCallsShareOneBase) {
    for (int round = 0; round < 5; ++round) {
        auto child = RunInChild([] {
            constexpr int kThreads = 8;
            std::atomic<bool> go{false};
            std::vector<int32_t> seen(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    while (!go.load())
                        ;
                    seen[i] = Nuv_TimeValueMS();
                });
            go = true;
            for (std::thread& thread : threads)
                thread.join();
            int32_t after = Nuv_TimeValueMS();
            for (int32_t value : seen)
                if (value < 0 || value > after || value >= 2000)
                    return 1;
            return 0;
        });
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 0);
    }
}

TEST(Time, SleepReturnsItsArgument) {
    EXPECT_EQ(Nuv_TimeSleepMS(0), 0);
    EXPECT_EQ(Nuv_TimeSleepMS(-5), -5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Nuv_TimeSleepMS(30), 30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// 4294968 ms is 4294968000 us: cut to 32 bits that would be 704 us.
TEST(Time, SleepBeyondThirtyTwoBitMicrosecondsDoesNotWrap) {
    auto child = RunInChild([] { return Nuv_TimeSleepMS(4294968) == 4294968 ? 0 : 1; }, 500);
    EXPECT_TRUE(child.timedOut);
}

TEST(Time, ClockSaysItIsUnimplementedAndReturnsZero) {
    auto child = RunInChild([] { return Nuv_TimeClock(); });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    long now = long(std::time(nullptr));
    long printed = 0;
    ASSERT_EQ(std::sscanf(child.out.c_str(), "Nuv_TimeClock: Unimplemented %ld\n", &printed), 1);
    EXPECT_EQ(child.out, "Nuv_TimeClock: Unimplemented " + std::to_string(printed) + "\n");
    EXPECT_LE(now - printed, 5);
    EXPECT_GE(now, printed);
}

TEST(Time, DelayFlag) {
    EXPECT_FALSE(Nuv_TimeDelayIsDisabled());
    Nuv_TimeDelayDisable(true);
    EXPECT_TRUE(Nuv_TimeDelayIsDisabled());
    EXPECT_EQ(Nuv_DisableDelay, 1);
    Nuv_TimeDelayDisable(false);
    EXPECT_FALSE(Nuv_TimeDelayIsDisabled());
    EXPECT_EQ(Nuv_DisableDelay, 0);
}

} // namespace
