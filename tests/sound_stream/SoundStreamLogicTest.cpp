// The stream logic over a scripted call set: the failure paths no real
// device takes on request, and a platform that gives up instead of ending
// the process.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakePcm.h"
#include "NuvLib/SoundStream.h"
#include "StreamOutput.h"
#include "support/ChildProcess.h"
#include "support/FailingThreadStart.h"

namespace {

using Calls = std::vector<std::string>;

// Fills block n with the byte n, and logs the call; returns `count` bytes
// (4096 unless told otherwise).
struct Blocks {
    std::atomic<int> filled{0};
    int32_t count = 4096;
    static int32_t Fill(void* user, void* buffer, int32_t bytes) {
        auto* self = static_cast<Blocks*>(user);
        int n = ++self->filled;
        memset(buffer, n, bytes);
        fake_pcm::Log("fill");
        return self->count;
    }
    void WaitFor(int n) {
        while (filled < n)
            std::this_thread::yield();
    }
};

// Runs a stream until `blocks` blocks are filled, capturing its output.
struct Played {
    std::string out, err;
    Calls calls;
};
Played Play(int blocks, int32_t count = 4096) {
    Played run;
    Blocks fill;
    fill.count = count;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Blocks::Fill, &fill);
    if (stream != nullptr) {
        fill.WaitFor(blocks);
        Nuv_SoundStreamDelete(stream);
    }
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    run.calls = fake_pcm::Calls();
    return run;
}

Calls Prefix(const Calls& calls, size_t n) {
    return Calls(calls.begin(), calls.begin() + std::min(n, calls.size()));
}

// 44100 Hz, 2 voices, 2048-byte fragments, 1 free fragment wakes the
// writer, at most 2 queued.
const std::string kParams = "params 44100 2 2048 1 2";
const Calls kOpening = {"open", "info", kParams, "prepare", "setup", "status"};

class SoundStreamLogic : public testing::Test {
  protected:
    void SetUp() override { fake_pcm::Reset(); }
};

TEST_F(SoundStreamLogic, RefusedConfigurationEndsTheProcess) {
    for (const char* call : {"info", "params", "setup"}) {
        SCOPED_TRACE(call);
        fake_pcm::Reset();
        fake_pcm::Script(call, -5);
        auto child = nuv_test::RunInChild([] {
            // Other threads of the game may run on: nothing is torn down.
            atexit([] { printf("exit handlers ran\n"); });
            Blocks fill;
            Nuv_SoundStreamCreate(44100, 16, 2, Blocks::Fill, &fill);
            return 0;
        });
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_EQ(child.out, "Nuv_SoundStreamCreate\n");
        EXPECT_EQ(child.err, "snd_pcm_plugin_" + std::string(call) + " failed: fake error -5\n");
    }
}

TEST_F(SoundStreamLogic, RefusedPrepareOrStatusLetsCreationGoOn) {
    for (const char* call : {"prepare", "status"}) {
        SCOPED_TRACE(call);
        fake_pcm::Reset();
        fake_pcm::Script(call, -5);
        Played run = Play(2);
        EXPECT_EQ(Prefix(run.calls, 7),
                  Calls({"open", "info", kParams, "prepare", "setup", "status", "fill"}));
        EXPECT_EQ(run.err, "snd_pcm_plugin_" + std::string(call) + " failed: fake error -5\n");
        EXPECT_EQ(run.out.find("successfull opened!\n"), 22u) << run.out;
    }
}

// What write_audio does after a short write, by the state the device
// reports: only a stopped channel (ready or underrun) is prepared again and
// gets the same block once more.
TEST_F(SoundStreamLogic, ShortWriteRecoversOnlyAStoppedChannel) {
    struct Case {
        const char* what;
        int32_t state;
        int prepare, setup; // results
        Calls after;        // the calls after the short write of block 1
        std::string out, err;
    } cases[] = {
        {"running: rest dropped",
         nuv::kPcmStateRunning,
         0,
         0,
         {"status", "fill", "write 4096 #2"},
         "",
         ""},
        {"paused: rest dropped",
         nuv::kPcmStatePaused,
         0,
         0,
         {"status", "fill", "write 4096 #2"},
         "",
         ""},
        {"underrun: retried",
         nuv::kPcmStateUnderrun,
         0,
         0,
         {"status", "prepare", "setup", "write 4096 #1", "fill", "write 4096 #2"},
         " underrun at position 8192!!!\n",
         ""},
        {"ready: retried",
         nuv::kPcmStateReady,
         0,
         0,
         {"status", "prepare", "setup", "write 4096 #1", "fill"},
         " underrun at position 8192!!!\n",
         ""},
        {"prepare refused: dropped",
         nuv::kPcmStateUnderrun,
         -5,
         0,
         {"status", "prepare", "fill", "write 4096 #2"},
         " underrun at position 8192!!!\n",
         "snd_pcm_plugin_prepare failed: fake error -5\n"},
        {"setup refused: dropped",
         nuv::kPcmStateUnderrun,
         0,
         -5,
         {"status", "prepare", "setup", "fill", "write 4096 #2"},
         " underrun at position 8192!!!\n",
         "snd_pcm_plugin_setup failed: fake error -5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_pcm::Reset();
        fake_pcm::ScriptStatus(nuv::kPcmStateReady, 0); // the status call of creation
        fake_pcm::Script("write", 1000);
        fake_pcm::ScriptStatus(c.state, 8192);
        fake_pcm::Script("prepare", 0); // creation's
        fake_pcm::Script("prepare", c.prepare);
        fake_pcm::Script("setup", 0); // creation's
        fake_pcm::Script("setup", c.setup);
        Played run = Play(3);
        Calls expected = kOpening;
        expected.insert(expected.end(), {"fill", "write 4096 #1"});
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Prefix(run.calls, expected.size()), expected);
        EXPECT_EQ(WithoutThreadEnd(run.out),
                  "Nuv_SoundStreamCreate\nsuccessfull opened!\n"
                  "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (1000)\n" +
                      c.out + "stopping stremaer\nset running\nwaiting on thread\ndone thread!\n");
        EXPECT_EQ(run.err, c.err);
    }
}

// Writes that keep failing: the first failed block is reported in full,
// the loss that follows once, and the device's return once more.
TEST_F(SoundStreamLogic, ADeviceThatKeepsFailingIsReportedOnce) {
    for (int i = 0; i < 5; ++i)
        fake_pcm::Script("write", -5);
    Played run = Play(8);
    EXPECT_EQ(WithoutThreadEnd(run.out),
              "Nuv_SoundStreamCreate\nsuccessfull opened!\n"
              "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (-5)\n"
              "sound device lost: playing on in silence until it comes back\n"
              "sound device back after 5 lost blocks\n"
              "stopping stremaer\nset running\nwaiting on thread\ndone thread!\n");
    EXPECT_EQ(run.err, "");
}

// A stream whose thread did not start would never play: creation fails,
// with the device closed again, on every platform.
TEST_F(SoundStreamLogic, ThreadThatCannotStartGivesNull) {
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet platform" : "Linux");
        fake_pcm::Reset();
        if (quiet)
            fake_pcm::Platform() = {false, false, nullptr};
        Blocks fill;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        nuv_test::FailThreadStarts(1);
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Blocks::Fill, &fill);
        nuv_test::FailThreadStarts(0);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stream, nullptr);
        Calls expected = kOpening;
        expected.push_back("close");
        EXPECT_EQ(fake_pcm::Calls(), expected);
        EXPECT_EQ(err, "pthread_create failed: " + std::string(strerror(EAGAIN)) + "\n");
        EXPECT_EQ(out, quiet ? "" : "Nuv_SoundStreamCreate\nsuccessfull opened!\n");
    }
}

TEST_F(SoundStreamLogic, CountsOutsideTheBlockAreHeldToIt) {
    for (int32_t count : {5000, -3}) {
        SCOPED_TRACE(count);
        fake_pcm::Reset();
        Played run = Play(2, count);
        std::string write = count > 0 ? "write 4096 #1" : "write 0 #-1";
        EXPECT_EQ(Prefix(run.calls, 8)[7], write);
    }
}

TEST_F(SoundStreamLogic, DeletionReportsFlushAndCloseFailuresAndCompletes) {
    fake_pcm::Script("flush", -5);
    fake_pcm::Script("close", -6);
    Played run = Play(1);
    ASSERT_GE(run.calls.size(), 2u);
    EXPECT_EQ(Calls(run.calls.end() - 2, run.calls.end()), Calls({"flush", "close"}));
    EXPECT_EQ(run.err, "snd_pcm_plugin_playback_drain failed: fake error -5\n");
    EXPECT_NE(run.out.find("done thread!\nsnd_pcm_close failed: fake error -6\n"),
              std::string::npos)
        << run.out;
}

// A platform that turns its plugins off after the info call, prints no
// progress, and gives up with null where Linux ends the process.
TEST_F(SoundStreamLogic, QuietPlatformReturnsNullOnRefusedConfiguration) {
    auto quiet = [] { fake_pcm::Platform() = {false, false, fake_pcm::DisablePlugins}; };
    quiet();
    Played run = Play(2);
    EXPECT_EQ(Prefix(run.calls, 8),
              Calls({"open", "info", "disable", kParams, "prepare", "setup", "status", "fill"}));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    struct Case {
        const char* call;
        const char* message;
    } cases[] = {{"info", "snd_pcm_plugin_info failed"},
                 {"disable", "snd_plugin_set_disable failed"},
                 {"params", "snd_pcm_plugin_params failed"},
                 {"setup", "snd_pcm_plugin_setup failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        fake_pcm::Reset();
        quiet();
        fake_pcm::Script(c.call, -5);
        Played failed = Play(1);
        EXPECT_EQ(failed.calls.back(), "close");
        for (const std::string& call : failed.calls)
            EXPECT_NE(call, "fill");
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err, std::string(c.message) + ": fake error -5\n");
    }
}

} // namespace
