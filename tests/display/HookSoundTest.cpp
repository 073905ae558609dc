// Sound calls from hooks while the game deletes the mixer: the game's shape
// of the README, whose hooks still run when the mixer goes.

#include "display/DisplayTest.h"

#include <X11/extensions/XTest.h>

#include <atomic>

#include "NuvLib/Sound.h"
#include "support/AlsaTestDevice.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"

using namespace nuv_test;

namespace {

std::atomic<int> moves{0};
std::atomic<bool> inHook{false}, deleted{false};
Nuv_Sound click = nullptr;
sound_fixtures::Bytes wav;

// The game deletes the mixer while a move hook is in the middle of its
// sound calls: each call reaches the mixer or finds none.
TEST(HookSound, DeletingTheMixerWhileHooksPlaySounds) {
    XvfbServer server{{"-screen", "0", "640x480x24"}};
    ASSERT_NE(server.display, nullptr);
    AlsaTestHome home;
    home.UseNull();
    ChildResult child = RunInChild([] {
        SetAllHooks(nullptr, nullptr, nullptr, nullptr);
        Nuv_HookSetEventMouseMove([](int32_t, int32_t) {
            // Sound calls until the game has deleted the mixer, and on.
            inHook = true;
            for (int after = 0; after < 100; after += deleted) {
                Nuv_SoundStart(click, 1.0f, 0.0f, 0);
                Nuv_ModMixerSongVolumeSet(0.5f);
                // Loading and song calls take the player's load lock too.
                Nuv_SoundStart(Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size())), 1.0f, 0.0f,
                               1);
                Nuv_ModMixerSongDelete();
            }
            moves++;
        });
        Nuv_ScreenCreate("NuvTest", 64, 48, 8);
        Nuv_ScreenShow(true);
        sound_fixtures::WavShape shape;
        shape.data = sound_fixtures::Bytes(2000, 0x80);
        wav = sound_fixtures::MakeWav(shape);
        if (!Nuv_ModMixerCreate(8))
            return 1;
        click = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
        SyncLibrary();
        Display* d = XOpenDisplay(nullptr);
        int rootX, rootY;
        OnRoot(d, 0, 0, &rootX, &rootY);
        auto move = [&](int x) {
            XTestFakeMotionEvent(d, DefaultScreen(d), rootX + x, rootY + 20, CurrentTime);
            XSync(d, False);
        };
        move(10);
        for (int i = 0; i < 500 && !inHook; i++)
            Nuv_TimeSleepMS(10);
        Nuv_ModMixerDelete();
        deleted = true;
        // The next hook's calls find no mixer.
        move(20);
        for (int i = 0; i < 500 && moves < 2; i++)
            Nuv_TimeSleepMS(10);
        XCloseDisplay(d);
        Nuv_ScreenClose();
        return moves >= 2 ? 0 : 2;
    });
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.out << child.err;
}

} // namespace
