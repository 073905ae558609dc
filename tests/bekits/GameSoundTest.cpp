// The streaming game sound as a BeOS program uses it: the hook fills each
// buffer on the audio thread as the buffers play, in real time on a device
// that does not block (ALSA's null device) and on a WAV capture alike.

#include <BeKitsControl.h>
#include <OS.h>
#include <StreamingGameSound.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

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

} // namespace
