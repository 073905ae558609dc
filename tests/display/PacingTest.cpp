// Frame pacing against a clock the test controls.

#include "display/DisplayTest.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "display/Present.h"

using namespace nuv_test;

namespace {

int32_t gNow = 0;
std::vector<int32_t> gSleeps;

int32_t FakeNow() {
    return gNow;
}
int32_t FakeSleep(int32_t ms) {
    gSleeps.push_back(ms);
    gNow += ms;
    return ms;
}

class PacingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gNow = 700; // the clock's first reading need not be 0
        gSleeps.clear();
        Nuv_ScreenFPS = 30;
        Nuv_ScreenSkipEnabled = 1;
        pacer.Start();
    }
    void TearDown() override {
        Nuv_ScreenFPS = 30;
        Nuv_ScreenSkipEnabled = 1;
    }
    // Ends a frame at `elapsed` milliseconds after the start.
    int32_t FrameAt(int32_t elapsed) {
        gNow = 700 + elapsed;
        return pacer.EndFrame();
    }
    Nuv_FramePacer pacer{{FakeNow, FakeSleep}};
};

TEST_F(PacingTest, ScheduleIsAbsolute) {
    EXPECT_EQ(FrameAt(0), 33);
    for (int frame = 2; frame < 30; frame++) {
        FrameAt(frame * 10);
    }
    EXPECT_EQ(FrameAt(400), 600);
}

// A game runs `frames` frames at `fps`, each taking `work` ms and sleeping
// what the pacer says; returns the clock's reading after the last sleep.
int32_t RunFrames(Nuv_FramePacer& pacer, int32_t fps, int frames, int32_t work) {
    Nuv_ScreenFPS = fps;
    for (int frame = 0; frame < frames; frame++) {
        gNow += work;
        const int32_t ahead = pacer.EndFrame();
        if (ahead > 0) {
            FakeSleep(ahead);
        }
    }
    return gNow;
}

TEST_F(PacingTest, ACapChangePacesTheNextFrameByTheNewCapAlone) {
    struct Case {
        int32_t before; // cap, then how long the game ran under it
        int frames;
        int32_t after;
        int32_t pause; // without flips before the change
        int32_t ahead; // of the first frame under the new cap, 1 ms of work
    };
    const Case cases[] = {{0, 300, 30, 0, 32}, {60, 180, 30, 0, 32}, {30, 90, 60, 0, 15},
                          {30, 1, 0, 0, 0},    {-1, 50, 30, 0, 32},  {60, 120, 30, 2000, 0},
                          {30, 60, 60, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << " after " << c.pause);
        Nuv_FramePacer fresh({FakeNow, FakeSleep});
        fresh.Start();
        testing::internal::CaptureStdout();
        RunFrames(fresh, c.before, c.frames, 1);
        Nuv_ScreenFPS = c.after;
        gNow += c.pause + 1;
        EXPECT_EQ(fresh.EndFrame(), c.ahead);
        EXPECT_FALSE(fresh.SkipPending());
        // From there on the new cap holds the game to its own period.
        FakeSleep(std::max(c.ahead, 0));
        const int32_t start = gNow;
        RunFrames(fresh, c.after, 10, 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(gNow - start, c.after > 0 ? 11 * 1000 / c.after - 1000 / c.after : 10);
        EXPECT_FALSE(fresh.SkipPending());
    }
}

TEST_F(PacingTest, ACapChangeKeepsTheRateReportOverTheWholeRun) {
    testing::internal::CaptureStdout();
    RunFrames(pacer, 0, 100, 10);
    RunFrames(pacer, 30, 155, 1);
    // 1000 ms unpaced, then the 155th frame at 30 fps ends 5134 ms later,
    // before its sleep.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "41.5716 fps, skipped 0\n");
}

TEST_F(PacingTest, MoreThanOnePeriodLateSkipsTheNextFrame) {
    struct Case {
        int32_t fps;
        int32_t ahead;
        bool skip;
    };
    const Case cases[] = {{30, -33, false}, {30, -34, true}, {60, -16, false},
                          {60, -17, true},  {30, 0, false},  {30, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, ahead " << c.ahead);
        Nuv_ScreenFPS = c.fps;
        Nuv_FramePacer fresh({FakeNow, FakeSleep});
        gNow = 0;
        fresh.Start();
        gNow = 1000 / c.fps - c.ahead;
        EXPECT_EQ(fresh.EndFrame(), c.ahead);
        EXPECT_EQ(fresh.SkipPending(), c.skip);
    }
}

TEST_F(PacingTest, AtMostTwoFramesInARowAreSkipped) {
    // A game 5 s behind stays late for all of these frames.
    std::string pattern;
    for (int frame = 1; frame <= 9; frame++) {
        FrameAt(5000 + frame);
        pattern += pacer.SkipPending() ? 'S' : 'P';
    }
    // Frame n's letter says what happens to frame n + 1.
    EXPECT_EQ(pattern, "SSPSSPSSP");
}

TEST_F(PacingTest, BackOnScheduleStopsSkipping) {
    FrameAt(1000);
    ASSERT_TRUE(pacer.SkipPending());
    FrameAt(66);
    EXPECT_FALSE(pacer.SkipPending());
}

TEST_F(PacingTest, DisablingSkippingClearsAPendingSkip) {
    FrameAt(1000);
    ASSERT_TRUE(pacer.SkipPending());
    Nuv_ScreenSkipEnabled = 0;
    EXPECT_EQ(FrameAt(2000), 66 - 2000);
    EXPECT_FALSE(pacer.SkipPending());
    EXPECT_EQ(FrameAt(3000), 100 - 3000);
    EXPECT_FALSE(pacer.SkipPending());
}

TEST_F(PacingTest, RateLineEvery256Frames) {
    testing::internal::CaptureStdout();
    for (int frame = 1; frame <= 600; frame++) {
        // Frame 10 is late; frame 11 is then skipped and counted.
        FrameAt(frame == 10 ? 1000 : frame * 1000 / 30);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "30 fps, skipped 1\n"        // 255 frames in 8500 ms
              "30.0006 fps, skipped 0\n"); // 511 frames in 17033 ms
}

TEST_F(PacingTest, CapOfZeroOrLessMeansUnpaced) {
    for (int32_t fps : {0, -1, -30}) {
        Nuv_ScreenFPS = fps;
        EXPECT_EQ(FrameAt(100000), 0) << fps;
        EXPECT_FALSE(pacer.SkipPending()) << fps;
        EXPECT_EQ(FrameAt(0), 0) << fps;
    }
}

TEST_F(PacingTest, ScheduleStaysExactPastTwoBillionMilliseconds) {
    // frames * 1000 leaves 32 bits after 2147483 frames (about 20 hours).
    testing::internal::CaptureStdout();
    int32_t ahead = 0;
    for (int64_t frame = 1; frame <= 2147600; frame++) {
        ahead = FrameAt(static_cast<int32_t>(frame * 1000 / 30) - 10);
        if (ahead != 10 || pacer.SkipPending()) {
            break;
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ahead, 10);
    EXPECT_FALSE(pacer.SkipPending());
}

// The presentation step and the flip, with the screen's pacer on the test
// clock and a real (unshown) screen whose region tells what was presented.
class PresentTest : public PacingTest {
  protected:
    void SetUp() override {
        PacingTest::SetUp();
        ASSERT_NE(server.display, nullptr);
        CreateScreen(32, 32);
        Nuv_ScreenPacer() = Nuv_FramePacer({FakeNow, FakeSleep});
        gNow = 700;
    }
    void TearDown() override {
        Nuv_ScreenClose();
        Nuv_ScreenPacer() = Nuv_FramePacer({Nuv_TimeValueMS, Nuv_TimeSleepMS});
        PacingTest::TearDown();
    }
    int32_t PendingRects() { return Nuv_Screen->region->CountRects(); }
    XvfbServer server{{"-screen", "0", "320x240x24"}};
};

TEST_F(PresentTest, FlipPresentsAndSleepsUntilTheFrameIsDue) {
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    EXPECT_EQ(PendingRects(), 0);
    EXPECT_EQ(Nuv_Screen->locked, 0);
    EXPECT_EQ(gSleeps, std::vector<int32_t>{33});

    // Late: no sleep, and the next frame is skipped with its rectangles kept.
    gNow += 200;
    Nuv_ScreenFlip();
    Nuv_ScreenAddModifiedRect(1, 1, 2, 2);
    Nuv_ScreenFlip();
    EXPECT_EQ(gSleeps, std::vector<int32_t>{33});
    EXPECT_EQ(PendingRects(), 1);
}

TEST_F(PresentTest, UnpacedPresentationLeavesTheScheduleAlone) {
    EXPECT_EQ(Nuv_ScreenDirectBlit(1), 33);
    gNow = 700 + 500;
    Nuv_ScreenDirectBlit(1);
    ASSERT_TRUE(Nuv_ScreenPacer().SkipPending());

    // While a skip is pending the unpaced form presents nothing either.
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    EXPECT_EQ(Nuv_ScreenDirectBlit(0), 0);
    EXPECT_EQ(PendingRects(), 1);
    EXPECT_TRUE(Nuv_ScreenPacer().SkipPending());

    // No frame was counted: the next paced frame is the third.
    gNow = 700 + 100;
    EXPECT_EQ(Nuv_ScreenDirectBlit(1), 0);
    EXPECT_EQ(PendingRects(), 1);
    EXPECT_EQ(Nuv_ScreenDirectBlit(0), 0);
    EXPECT_EQ(PendingRects(), 0);
}

} // namespace
