// The sound stream on real ALSA devices: the file plugin captures what the
// stream plays, a private PulseAudio null sink consumes it at real rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "NuvLib/SoundStream.h"
#include "StreamOutput.h"
#include "sound/alsa/PcmDevice.h"
#include "support/AlsaTestDevice.h"
#include "support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A fill callback that numbers its 32-bit words, so that a lost, repeated
// or reordered byte shows in the capture. It returns the counts of
// `pattern` in turn and records every call.
struct Producer {
    std::vector<int32_t> pattern = {4096};
    int sleepOnCall = -1; // this call takes sleepFor, with the lock held
    std::chrono::milliseconds sleepFor{0};

    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
    uint32_t word = 0;
    std::string produced;
    std::vector<int32_t> requests;
    std::vector<Clock::time_point> times;
    std::string threadName; // of the thread that called first

    static int32_t Fill(void* user, void* buffer, int32_t bytes) {
        auto* self = static_cast<Producer*>(user);
        std::unique_lock<std::mutex> hold(self->mutex);
        if (self->calls == 0) {
            char name[16] = "";
            pthread_getname_np(pthread_self(), name, sizeof name);
            self->threadName = name;
        }
        int32_t count = self->pattern[self->calls % self->pattern.size()];
        if (self->calls == self->sleepOnCall)
            std::this_thread::sleep_for(self->sleepFor);
        auto* out = static_cast<unsigned char*>(buffer);
        for (int32_t i = 0; i < count; i += 4) {
            uint32_t w = self->word++;
            for (int b = 0; b < 4; ++b)
                out[i + b] = (w * 2654435761u) >> (8 * b);
        }
        self->produced.append(reinterpret_cast<char*>(out), count);
        self->requests.push_back(bytes);
        self->times.push_back(Clock::now());
        ++self->calls;
        self->called.notify_all();
        return count;
    }

    bool WaitForCalls(int n) {
        std::unique_lock<std::mutex> hold(mutex);
        return called.wait_for(hold, 30s, [&] { return calls >= n; });
    }
    int Calls() {
        std::lock_guard<std::mutex> hold(mutex);
        return calls;
    }
    std::string LastBlock() {
        std::lock_guard<std::mutex> hold(mutex);
        return produced.size() < 4096 ? "" : produced.substr(produced.size() - 4096);
    }
    int CallsBetween(Clock::time_point from, Clock::time_point to) {
        std::lock_guard<std::mutex> hold(mutex);
        return int(std::count_if(times.begin(), times.end(),
                                 [&](Clock::time_point t) { return t >= from && t < to; }));
    }
};

// Compares without printing megabytes on failure.
void ExpectSameBytes(const std::string& actual, const std::string& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    size_t at = 0;
    while (at < actual.size() && actual[at] == expected[at])
        ++at;
    EXPECT_EQ(at, actual.size()) << "first difference at byte " << at;
}

TEST(SoundStream, PlaysExactlyTheBytesTheCallbackReturns) {
    // The device is 44100 Hz signed 16-bit stereo whatever the caller asks
    // for; the wav capture records the format it was opened with.
    struct Case {
        const char* format;
        int32_t rate, bits, channels;
    } cases[] = {{"raw", 44100, 16, 2}, {"wav", 11025, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        nuv_test::AlsaTestHome home;
        home.UseCapture(c.format);
        Producer producer;
        producer.pattern = {4096, 0, 2048, 4096, 4, 0, 4096};
        Nuv_SoundStream* stream =
            Nuv_SoundStreamCreate(c.rate, c.bits, c.channels, Producer::Fill, &producer);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->user, &producer);
        ASSERT_TRUE(producer.WaitForCalls(60));
        Nuv_SoundStreamDelete(stream);
        EXPECT_EQ(producer.threadName, "qstreamer");

        int calls = producer.Calls();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(producer.Calls(), calls) << "called after Delete";
        for (int32_t asked : producer.requests)
            ASSERT_EQ(asked, 4096);

        if (std::string(c.format) == "raw") {
            ExpectSameBytes(home.ReadCapture(), producer.produced);
        } else {
            Nuv_SoundBuffer* played = Nuv_SoundWAVLoadFile(home.CapturePath().c_str());
            ASSERT_NE(played, nullptr);
            EXPECT_EQ(played->rate, 44100u);
            EXPECT_EQ(played->channels, 2);
            EXPECT_EQ(played->bits, 16);
            ExpectSameBytes(std::string(static_cast<char*>(played->data), played->size),
                            producer.produced);
            Nuv_SoundBufferDelete(played);
        }
    }
}

TEST(SoundStream, CreationAndDeletionReportTheirSteps) {
    nuv_test::AlsaTestHome home;
    home.UseNull();
    auto child = nuv_test::RunInChild([] {
        Producer producer;
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
        if (stream == nullptr || !producer.WaitForCalls(3))
            return 2;
        Nuv_SoundStreamDelete(stream);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(WithoutThreadEnd(child.out), "Nuv_SoundStreamCreate\n"
                                           "successfull opened!\n"
                                           "stopping stremaer\n"
                                           "set running\n"
                                           "waiting on thread\n"
                                           "done thread!\n");
    EXPECT_EQ(child.err, "");
}

// The expected text of an ALSA error, from alsa-lib itself.
std::string OpenError() {
    snd_pcm_t* pcm;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err == 0)
        snd_pcm_close(pcm);
    return snd_strerror(err);
}

// The stream's thread would call a null fill function for every block.
TEST(SoundStream, NoFillFunctionGivesNull) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nuv_SoundStreamCreate(44100, 16, 2, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Nuv_SoundStreamCreate\nNuv_SoundStreamCreate: no fill function\n");
}

TEST(SoundStream, DeviceThatCannotBeOpenedGivesNull) {
    nuv_test::AlsaTestHome home;
    home.UseConfig("pcm.!default { type hw card 99 }\n");
    const std::string error = OpenError();
    auto child = nuv_test::RunInChild([] {
        Producer producer;
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
        std::this_thread::sleep_for(50ms);
        return stream == nullptr && producer.Calls() == 0 ? 0 : 2;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_SoundStreamCreate\nsnd_pcm_open failed: " + error + " \n");
}

TEST(SoundStream, DeviceRefusingTheFormatEndsTheProcess) {
    // Only one channel: stereo cannot be set up.
    nuv_test::AlsaTestHome home;
    home.UseConfig("pcm.!default {\n  type multi\n  slaves.a { pcm \"null\" channels 1 }\n"
                   "  bindings.0 { slave a channel 0 }\n}\n");
    auto child = nuv_test::RunInChild([] {
        Producer producer;
        Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Nuv_SoundStreamCreate\n");
    EXPECT_NE(child.err.find("snd_pcm_plugin_params failed: Invalid argument\n"), std::string::npos)
        << child.err;
}

// Delete right after Create must not race the thread's start.
TEST(SoundStream, DeleteRightAfterCreateReturns) {
    nuv_test::AlsaTestHome home;
    home.UseNull();
    auto child = nuv_test::RunInChild([] {
        Producer producer;
        for (int i = 0; i < 20; ++i) {
            Nuv_SoundStream* stream =
                Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
            if (stream == nullptr || stream->running != 1)
                return 2;
            Nuv_SoundStreamDelete(stream);
        }
        return 0;
    });
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
}

TEST(SoundStream, DeleteWaitsForTheLockAndOneMoreBlock) {
    nuv_test::AlsaTestHome home;
    home.UseNull();
    Producer producer;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(producer.WaitForCalls(2));
    ASSERT_TRUE(Nuv_LockAcquire(stream->lock));
    // Ample time for the thread to finish its write and wait for the lock.
    std::this_thread::sleep_for(200ms);
    int held = producer.Calls();

    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread deleter([&] {
        Nuv_SoundStreamDelete(stream);
        std::lock_guard<std::mutex> hold(mutex);
        done = true;
        doneChanged.notify_all();
    });
    {
        std::unique_lock<std::mutex> hold(mutex);
        EXPECT_FALSE(doneChanged.wait_for(hold, 200ms, [&] { return done; }))
            << "Delete returned while the lock was held";
    }
    EXPECT_EQ(producer.Calls(), held);
    Nuv_LockRelease(stream->lock);
    deleter.join();
    EXPECT_EQ(producer.Calls(), held + 1);
}

// Real rate: the writes block, so the callback is asked about once per
// 23.2 ms of sound; a callback that stalls starves the device, and the
// stream prepares it again and sends the same block once more, so the
// device still receives every byte exactly once.
TEST(SoundStream, KeepsPaceWithARealTimeDeviceAndRecoversFromAnUnderrun) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UseCapture("raw", nuv_test::PulsePcm(pulse));

    Producer producer;
    producer.sleepOnCall = 30;
    producer.sleepFor = 300ms;
    testing::internal::CaptureStdout();
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
    ASSERT_NE(stream, nullptr);
    bool filled = producer.WaitForCalls(50);
    Nuv_SoundStreamDelete(stream);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(filled);

    // The 20 blocks after block 9 take at least about half their playing
    // time (a non-blocking device takes well under a millisecond for them).
    auto paced = producer.times[29] - producer.times[9];
    EXPECT_GT(paced, 20 * 23.2ms / 2) << "writes do not block";

    const std::string shortWrite = "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (";
    size_t at = out.find(shortWrite);
    ASSERT_NE(at, std::string::npos) << out;
    size_t underrun = out.find(" underrun at position ", at);
    ASSERT_NE(underrun, std::string::npos) << out;
    unsigned position = std::stoul(out.substr(underrun + 22));
    EXPECT_GT(position, 0u);
    EXPECT_LE(position, 31u * 4096);
    EXPECT_EQ(out.compare(out.find('!', underrun), 4, "!!!\n"), 0) << out;

    ExpectSameBytes(home.ReadCapture(), producer.produced);
}

int Lines(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

// The sound server dies mid-stream: from then on every write and every
// recovery fails at once. The thread goes on asking for blocks at the
// playing rate, so that music and effects advance as if heard, reports the
// loss in a few lines, and Delete returns promptly.
TEST(SoundStream, KeepsRealTimeAndReportsOnceWhenTheDeviceVanishes) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);

    Producer producer;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(producer.WaitForCalls(10));
    pulse.Kill();
    auto killed = Clock::now();
    std::this_thread::sleep_for(1200ms);
    auto deleting = Clock::now();
    Nuv_SoundStreamDelete(stream);
    auto deleted = Clock::now();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    // One second of sound is 43 blocks; a thread running away without the
    // device asks for tens of thousands.
    int blocks = producer.CallsBetween(killed + 200ms, killed + 1200ms);
    EXPECT_GE(blocks, 43 / 2);
    EXPECT_LE(blocks, 43 * 3 / 2);
    // Before the loss a loaded machine may starve the device: each underrun
    // is reported. After it only Delete's progress lines follow.
    const std::string lost = "sound device lost: playing on in silence until it comes back\n";
    size_t at = out.find(lost);
    ASSERT_NE(at, std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(WithoutThreadEnd(out.substr(at + lost.size())),
              "stopping stremaer\nset running\nwaiting on thread\ndone thread!\n")
        << out.substr(0, 2000);
    EXPECT_LE(Lines(err), 2) << err.substr(0, 2000);
    EXPECT_LT(deleted - deleting, 1s);
    std::cerr << "after the loss: " << blocks << " blocks in 1 s, " << Lines(err)
              << " lines on error, Delete took "
              << std::chrono::duration<double, std::milli>(deleted - deleting).count() << " ms\n";
}

// The sound server dies and is started again on the same socket: the
// stream opens the device afresh and is heard again, with one line for the
// loss and one for the return, however many times it looked meanwhile.
TEST(SoundStream, PlaysOnADeviceThatComesBack) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);

    Producer producer;
    testing::internal::CaptureStdout();
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(producer.WaitForCalls(10));
    pulse.Kill();
    // Three seconds without the server: more than one look for it.
    ASSERT_TRUE(producer.WaitForCalls(producer.Calls() + 3 * 43));
    ASSERT_TRUE(pulse.Restart()) << pulse.Log();
    nuv_test::PulseRecording heard(pulse, home);
    bool recording = heard.Started();
    // Within a few seconds the stream plays into the new server again.
    bool played =
        producer.WaitForCalls(producer.Calls() + 5 * 43) && heard.HasPlayed(producer.LastBlock());
    Nuv_SoundStreamDelete(stream);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(recording);
    EXPECT_TRUE(played) << heard.Heard().size() << " bytes heard\n" << out.substr(0, 2000);
    const std::string lost = "sound device lost: playing on in silence until it comes back\n";
    const std::string back = "sound device back after ";
    size_t at = out.find(lost);
    ASSERT_NE(at, std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find(lost, at + 1), std::string::npos) << out.substr(0, 2000);
    // Nothing said while it looked. Underruns before the loss and after the
    // return are a loaded machine's, and reported as such.
    EXPECT_EQ(out.compare(at + lost.size(), back.size(), back), 0) << out.substr(0, 2000);
}

// A device that never blocks (the null device, the file plugin in front of
// it): the thread holds the playing rate itself. One second of sound is 43
// blocks; a thread running away asks for tens of thousands.
TEST(SoundStream, HoldsThePlayingRateOnADeviceThatNeverBlocks) {
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "null");
        nuv_test::AlsaTestHome home;
        if (file)
            home.UseCapture();
        else
            home.UseNull();
        Producer producer;
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(producer.WaitForCalls(10));
        auto from = Clock::now();
        std::this_thread::sleep_for(1s);
        Nuv_SoundStreamDelete(stream);
        int blocks = producer.CallsBetween(from, from + 1s);
        EXPECT_GE(blocks, 43 / 2);
        EXPECT_LE(blocks, 43 * 3 / 2);
        std::cerr << (file ? "file" : "null") << " device: " << blocks << " blocks in 1 s\n";
    }
}

// The channel as the stream sets it up holds about two 2048-byte fragments
// and starts once they are all filled. The PulseAudio plugin takes three
// periods at least, so there the nearest queue is three fragments.
TEST(AlsaPcm, StartsOnceItsQueueOfAboutTwoFragmentsIsFull) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);

    nuv::PcmHandle* pcm = nullptr;
    ASSERT_EQ(nuv::PcmOpen(&pcm), 0);
    ASSERT_EQ(nuv::PcmSetParams(pcm, {44100, 2, 2048, 1, 2}), 0);
    ASSERT_EQ(nuv::PcmPrepare(pcm), 0);
    const std::string fragment(2048, '\0');
    nuv::PcmStatus status{};
    int queued = 0;
    // A channel that is not started never blocks a write that fits.
    do {
        ASSERT_EQ(nuv::PcmWrite(pcm, fragment.data(), 2048), 2048);
        ++queued;
        ASSERT_EQ(nuv::PcmGetStatus(pcm, &status), 0);
    } while (status.state == nuv::kPcmStatePrepared && queued < 4);
    EXPECT_NE(status.state, nuv::kPcmStatePrepared) << "not started after 4 fragments";
    EXPECT_GE(queued, 2) << "started before its queue was full";
    EXPECT_LE(queued, 3);
    nuv::PcmClose(pcm);
}

// Delete lets the device play out what it holds before closing it: the
// last block written is heard at the sink.
TEST(SoundStream, DeleteLetsTheDevicePlayOutItsQueue) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);
    nuv_test::PulseRecording heard(pulse, home);
    ASSERT_TRUE(heard.Started());

    Producer producer;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Producer::Fill, &producer);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(producer.WaitForCalls(20));
    Nuv_SoundStreamDelete(stream);
    ASSERT_GE(producer.produced.size(), 4096u);
    EXPECT_TRUE(heard.HasPlayed(producer.produced.substr(producer.produced.size() - 4096)))
        << heard.Heard().size() << " bytes heard";
}

} // namespace
