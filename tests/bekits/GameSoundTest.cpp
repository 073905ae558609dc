// The streaming game sound as a BeOS program uses it: the hook fills each
// buffer on the audio thread as the buffers play, in real time on a device
// that does not block (ALSA's null device) and on a WAV capture alike, and
// on through a sound server that goes away and comes back.

#include <BeKitsControl.h>
#include <OS.h>
#include <StreamingGameSound.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "support/AlsaTestDevice.h"

namespace {

constexpr size_t kFrames = 5880, kBuffers = 2;
constexpr int32 kCalls = 8;

struct Hook {
    std::atomic<int32> calls{0};
    bigtime_t first = 0, last = 0; // of call 1 and call kCalls, audio thread only
    sem_id done = create_sem(0, "hook done");

    static void Fill(void* cookie, void* buffer, size_t bytes, BStreamingGameSound*) {
        auto* hook = static_cast<Hook*>(cookie);
        static_cast<int16*>(buffer)[bytes / 2 - 1] = 1;
        int32 n = ++hook->calls;
        if (n == 1)
            hook->first = system_time();
        if (n == kCalls) {
            hook->last = system_time();
            release_sem(hook->done);
        }
    }
};

// After call 1 the card may run two buffers ahead of real time and no
// further, so call kCalls comes no sooner than kCalls - 3 buffers' time
// later, however fast the device takes them.
TEST(GameSoundTest, HookKeepsRealTimeOnAnyDevice) {
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "capture" : "null device");
        nuv_test::AlsaTestHome home;
        home.UseNull();
        bekits_set_sound_capture(capture ? (home.Dir() + "/out.wav").c_str() : nullptr);
        gs_audio_format format = {44100.0f, 2, gs_audio_format::B_GS_S16,
                                  gs_audio_format::B_GS_LITTLE_ENDIAN, 0};
        Hook hook;
        std::unique_ptr<BStreamingGameSound> sound(
            new (std::nothrow) BStreamingGameSound(kFrames, &format, kBuffers));
        ASSERT_EQ(sound->InitCheck(), B_OK);
        ASSERT_EQ(sound->SetStreamHook(Hook::Fill, &hook), B_OK);
        ASSERT_EQ(sound->StartPlaying(), B_OK);
        ASSERT_EQ(acquire_sem(hook.done), B_OK);
        ASSERT_EQ(sound->StopPlaying(), B_OK);
        const bigtime_t buffer = bigtime_t(kFrames) * 1000000 / 44100;
        EXPECT_GE(hook.last - hook.first, (kCalls - 1 - bigtime_t(kBuffers)) * buffer - 1000);
        delete_sem(hook.done);
    }
    bekits_set_sound_capture(nullptr);
}

// Fills each buffer with frames numbered on from the last, so that any
// buffer is found whole in what the sink played.
struct Numbered {
    std::mutex mutex;
    std::condition_variable called;
    uint32 frame = 0;
    std::string last;
    std::vector<bigtime_t> times;

    static void Fill(void* cookie, void* buffer, size_t bytes, BStreamingGameSound*) {
        auto* self = static_cast<Numbered*>(cookie);
        std::lock_guard<std::mutex> hold(self->mutex);
        auto* frames = static_cast<uint32*>(buffer);
        for (size_t i = 0; i < bytes / 4; ++i)
            frames[i] = self->frame++;
        self->last.assign(static_cast<const char*>(buffer), bytes);
        self->times.push_back(system_time());
        self->called.notify_all();
    }
    size_t Calls() {
        std::lock_guard<std::mutex> hold(mutex);
        return times.size();
    }
    bool WaitForCalls(size_t n) {
        std::unique_lock<std::mutex> hold(mutex);
        return called.wait_for(hold, std::chrono::seconds(30), [&] { return times.size() >= n; });
    }
    bigtime_t TimeOf(size_t call) {
        std::lock_guard<std::mutex> hold(mutex);
        return times[call];
    }
    std::string Last() {
        std::lock_guard<std::mutex> hold(mutex);
        return last;
    }
};

// The sound server dies and starts again on the same socket: meanwhile the
// hook is called at the buffers' pace, and once the device is opened afresh
// what it fills is heard again.
TEST(GameSoundTest, PlaysOnADeviceThatComesBack) {
    nuv_test::AlsaTestHome home;
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);
    bekits_set_sound_capture(nullptr);
    gs_audio_format format = {44100.0f, 2, gs_audio_format::B_GS_S16,
                              gs_audio_format::B_GS_LITTLE_ENDIAN, 0};
    Numbered hook;
    std::unique_ptr<BStreamingGameSound> sound(new (std::nothrow)
                                                   BStreamingGameSound(kFrames, &format, kBuffers));
    ASSERT_EQ(sound->InitCheck(), B_OK);
    ASSERT_EQ(sound->SetStreamHook(Numbered::Fill, &hook), B_OK);
    ASSERT_EQ(sound->StartPlaying(), B_OK);
    ASSERT_TRUE(hook.WaitForCalls(4));
    pulse.Kill();
    // Three seconds without the server, more than one try at opening it;
    // the card runs at most its queue ahead of real time meanwhile.
    const size_t from = hook.Calls() + 1, seconds3 = 3 * 44100 / kFrames;
    ASSERT_TRUE(hook.WaitForCalls(from + seconds3 + 1));
    const bigtime_t buffer = bigtime_t(kFrames) * 1000000 / 44100;
    EXPECT_GE(hook.TimeOf(from + seconds3) - hook.TimeOf(from),
              bigtime_t(seconds3 - kBuffers - 1) * buffer);
    ASSERT_TRUE(pulse.Restart()) << pulse.Log();
    nuv_test::PulseRecording heard(pulse, home);
    ASSERT_TRUE(heard.Started());
    ASSERT_TRUE(hook.WaitForCalls(hook.Calls() + 5 * 44100 / kFrames));
    EXPECT_TRUE(heard.HasPlayed(hook.Last())) << heard.Heard().size() << " bytes heard";
    ASSERT_EQ(sound->StopPlaying(), B_OK);
}

} // namespace
