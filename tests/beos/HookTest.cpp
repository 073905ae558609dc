// What a hook may do on the BeOS deliverable, where the input hooks run on
// "MouseThread" while the game flips and "Blitter Thread" presents, and the
// arguments the deliverable refuses.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "BeGame.h"
#include "ScreenGame.h"
#include "support/MixerDeleteHook.h"

using namespace nuv_test;

namespace {

ChildResult Play(std::function<int()> game) {
    GameOptions options;
    const std::string capture = GameRoot() / "capture.wav";
    options.before = [capture] {
        bekits_set_desktop_mode(800, 600, 32);
        bekits_set_sound_capture(capture.c_str());
        Nuv_ScreenSkipEnable(false);
        Nuv_HookSetEventInit(nullptr);
        Nuv_HookSetEventCleanup(nullptr);
        Nuv_HookSetEventRedraw(nullptr);
    };
    return RunGame(GameRoot(), std::move(game), options);
}

std::atomic<int> handled{0};

// A key hook that tries what a hook may not do: present, close, create,
// switch to full screen. The screen goes on for the game.
TEST(BeHooks, PresentingClosingAndCreatingAreRefused) {
    ChildResult r = Play([] {
        Nuv_HookSetEventKey([](int32_t, int32_t, int32_t, int32_t pressed, int32_t) {
            if (!pressed)
                return;
            Nuv_ScreenFlip();
            const Nuv_ColorEntry colour = {1, 2, 3};
            Nuv_ScreenSetColorList(&colour, 0, 1, 1);
            std::printf("full screen %d\n", Nuv_ScreenSetFullscreen(true));
            Nuv_ScreenClose();
            std::printf("create %d\n", Nuv_ScreenCreate("other", 8, 8, 8));
            handled = 1;
        });
        GAME_CHECK(Nuv_ScreenCreate("refusals", 160, 100, 8));
        Nuv_ScreenShow(true);
        Nuv_ScreenDesc* before = Nuv_Screen;
        GAME_CHECK(Tap(0x3c));
        GAME_CHECK(WaitFor([] { return handled == 1; }));
        GAME_CHECK(Nuv_Screen == before && !Nuv_ScreenIsFullscreen());
        Fill(1);
        Nuv_ScreenFlip();
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Create 160 x 100 x 8\n"
                     "Nuv_ScreenFlip: refused in a hook\n"
                     "Nuv_ScreenSetColorList: refused in a hook\n"
                     "Nuv_ScreenSetFullscreen: refused in a hook\n"
                     "full screen 0\n"
                     "Nuv_ScreenClose: refused in a hook\n"
                     "Nuv_ScreenCreate: refused in a hook\n"
                     "create 0\n"
                     "Nuv_Main returned 0\n");
}

// A cleanup hook that closes the screen is refused, on the game's thread
// and on "MouseThread" alike: the close it runs in goes on, once.
TEST(BeHooks, CleanupHookThatClosesTheScreenIsRefused) {
    ChildResult r = Play([] {
        Nuv_HookSetEventCleanup([] { Nuv_ScreenClose(); });
        GAME_CHECK(Nuv_ScreenCreate("cleanup", 160, 100, 8));
        Nuv_ScreenShow(true);
        Nuv_ScreenClose();
        GAME_CHECK(Nuv_Screen == nullptr);
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Create 160 x 100 x 8\n"
                     "Nuv_ScreenClose: refused in a hook\n"
                     "Nuv_ScreenClose: refused in a hook\n"
                     "Nuv_Main returned 0\n");
}

std::atomic<int32_t> lastX{-1}, lastY{-1};

// A move hook marks the pointer's square while the game flips without
// marking anything: those squares reach the frame buffer, nothing else.
TEST(BeHooks, MarksFromAMoveHookArePresented) {
    ChildResult r = Play([] {
        Nuv_HookSetEventMouseMove([](int32_t x, int32_t y) {
            Nuv_ScreenAddModifiedRect(x - 1, y - 1, x + 1, y + 1);
            lastX = x;
            lastY = y;
        });
        // The pointer is polled only with both mouse hooks set.
        Nuv_HookSetEventMouseButton([](int32_t, int32_t, int32_t, int32_t) {});
        GAME_CHECK(Nuv_ScreenCreate("marks", 160, 100, 8));
        SetTestPalette();
        Nuv_ScreenShow(true);
        // Marks made before the frame buffer comes stay until it has come.
        GAME_CHECK(WaitFor(Connected));
        Fill(0);
        Nuv_ScreenFlip();
        Nuv_BackBufferDesc bb;
        Nuv_ScreenGetBackBuffer(&bb);
        for (int32_t y = 0; y < bb.height; ++y)
            std::memset(bb.buffer + y * bb.pitch, 1, size_t(bb.width));
        Nuv_ScreenReleaseBackBuffer();
        for (int i = 0; i < 40; ++i) {
            bekits_move_pointer(kLeft + 10 + i, kTop + 10);
            Nuv_ScreenFlip();
        }
        bekits_move_pointer(kLeft + 30, kTop + 30);
        GAME_CHECK(WaitFor([] { return lastX == 30 && lastY == 30; }, true));
        Nuv_ScreenFlip();
        const Screen s = ReadBack();
        GAME_CHECK(s.At(kLeft + 30, kTop + 30) == kRed);
        GAME_CHECK(s.At(kLeft + 49, kTop + 10) == kRed);
        GAME_CHECK(s.At(kLeft + 5, kTop + 60) != kRed && s.At(kLeft + 100, kTop + 10) != kRed);
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

// A game that marks without holding the back buffer, as a Linux game may,
// while "Blitter Thread" presents and keypad + changes the scale on
// "MouseThread": its marks reach the frame buffer at its next flip.
TEST(BeHooks, MarksOutsideTheHoldArePresented) {
    ChildResult r = Play([] {
        GAME_CHECK(Nuv_ScreenCreate("loose marks", 160, 100, 8));
        SetTestPalette();
        Nuv_ScreenShow(true);
        GAME_CHECK(WaitFor(Connected));
        Nuv_ScreenSetMaxFPS(0);
        // Marks and flips until the input thread has seen keypad + held or
        // let go (a press changes the scale).
        int32_t row = 0;
        const auto markUntil = [&row](bool held) {
            for (int i = 0; i < 100000 && SeenHeld(0x3a) != held; ++i) {
                for (int32_t x = 0; x < 160; x += 20)
                    Nuv_ScreenAddModifiedRect(x, row, x + 9, row);
                row = (row + 1) % 100;
                Nuv_ScreenFlip();
            }
            return SeenHeld(0x3a) == held;
        };
        for (int press = 0; press < 4; ++press) {
            bekits_press_key(0x3a);
            GAME_CHECK(markUntil(true));
            bekits_release_key(0x3a);
            GAME_CHECK(markUntil(false));
        }
        Nuv_ScreenSetScale(1);
        Fill(0, 0, 0, 0, 0);
        Nuv_ScreenFlip();
        Fill(2, 0, 0, 0, 0);
        Nuv_ScreenAddModifiedRect(10, 10, 19, 19);
        Nuv_ScreenFlip();
        const Screen s = ReadBack();
        GAME_CHECK(s.At(kLeft + 15, kTop + 15) == kGreen && s.At(kLeft + 40, kTop + 40) != kGreen);
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

std::atomic<int32_t> quits{0};

// The quit hook shows a last frame: its flip presents and does not call
// the hook again; the game's next flip does.
TEST(BeHooks, AQuitHookThatFlipsShowsItsLastFrame) {
    ChildResult r = Play([] {
        Nuv_HookSetEventQuit([] {
            ++quits;
            Fill(3);
            Nuv_ScreenFlip();
        });
        GAME_CHECK(Nuv_ScreenCreate("quit", 160, 100, 8));
        SetTestPalette();
        Nuv_ScreenShow(true);
        bekits_press_close_button();
        GAME_CHECK(WaitFor([] { return quits > 0; }, true));
        GAME_CHECK(quits == 1);
        GAME_CHECK(ReadBack().At(kLeft + 80, kTop + 50) == kBlue);
        Nuv_ScreenFlip();
        GAME_CHECK(quits == 2);
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

// The game deletes the mixer while a move hook plays sounds: the hook's
// calls either reach the mixer or find none.
TEST(BeHooks, DeletingTheMixerWhileHooksPlaySounds) {
    ChildResult r = Play([] {
        Nuv_HookSetEventMouseMove(SoundCallsHook);
        Nuv_HookSetEventMouseButton([](int32_t, int32_t, int32_t, int32_t) {});
        GAME_CHECK(Nuv_ScreenCreate("sounds", 160, 100, 8));
        Nuv_ScreenShow(true);
        GAME_CHECK(Nuv_ModMixerCreate(8));
        GAME_CHECK(MakeClick());
        // Deleted while the hook is in the middle of its sound calls.
        bekits_move_pointer(kLeft + 10, kTop + 10);
        GAME_CHECK(WaitFor([] { return inSoundHook.load(); }));
        Nuv_ModMixerDelete();
        mixerDeleted = true;
        const int32_t atDelete = soundMoves;
        GAME_CHECK(WaitFor([atDelete] {
            bekits_move_pointer(kLeft + 5 + soundMoves % 2, kTop + 50);
            return soundMoves > atDelete + 1;
        }));
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
}

int32_t Nothing(void*) {
    return 0;
}

// No thread function, no fill function, no title, no back buffer or rows
// shorter than the picture: each refused with the function's failure.
TEST(BeArguments, BadArgumentsAreRefused) {
    ChildResult r = Play([] {
        GAME_CHECK(Nuv_ThreadSpawn(nullptr, "none", nullptr) == 0);
        GAME_CHECK(Nuv_SoundStreamCreate(44100, 16, 2, nullptr, nullptr) == nullptr);
        GAME_CHECK(!Nuv_ScreenCreate(nullptr, 160, 100, 8) && !Nuv_Screen);
        Nuv_ThreadWait(Nuv_ThreadSpawn(Nothing, "some", nullptr));
        GAME_CHECK(Nuv_ScreenCreate("arguments", 160, 100, 8));
        std::vector<uint8_t> other(160 * 100);
        const struct {
            void* buffer;
            int32_t pitch;
        } bad[] = {{nullptr, 160}, {other.data(), 0}, {other.data(), -160}, {other.data(), 159}};
        uint8_t* own = Nuv_Screen->buffer;
        for (const auto& b : bad)
            GAME_CHECK(!Nuv_ScreenSetBackBuffer(b.buffer, b.pitch));
        GAME_CHECK(Nuv_Screen->buffer == own && Nuv_Screen->pitch == 160);
        Nuv_ScreenClose();
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_EQ(r.out, "ACK! error resuming thread!\n"
                     "Couldn't start sound streamer\n"
                     "Nuv_ScreenCreate: no title\n"
                     "Create 160 x 100 x 8\n"
                     "Nuv_Main returned 0\n");
}

} // namespace
