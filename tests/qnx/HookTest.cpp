// What a hook may do on the QNX deliverable, where the hooks run on the
// Photon thread that also serves the game's requests, and the arguments the
// deliverable refuses. Each game runs under Nuv_Main in a child.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <photon/ScreenControl.h>
#include <photon/Window.h>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "NuvLib/Sound.h"
#include "NuvLib/SoundStream.h"
#include "QnxGame.h"
#include "core/Process.h"
#include "support/AlsaTestDevice.h"
#include "support/MixerDeleteHook.h"

using qnx_test::RunGame;

namespace {

constexpr int kDesktopW = 1024, kDesktopH = 768;

// Index 0 black, 1 red; the plain path shows them as they are. Without
// the 16-bit format the overlay is not used, which the library reports.
constexpr const char* kPlainPath = "COuldn't find RGB565\n";

void SetUp2Colours() {
    const Nuv_ColorEntry colours[2] = {{0, 0, 0}, {255, 0, 0}};
    Nuv_ScreenSetColorList(colours, 0, 2, 0);
}

void FillBackBuffer(uint8_t index) {
    Nuv_BackBufferDesc bb;
    if (!Nuv_ScreenGetBackBuffer(&bb))
        return;
    for (int y = 0; y < bb.height; ++y)
        for (int x = 0; x < bb.width; ++x)
            bb.buffer[y * bb.pitch + x] = index;
    Nuv_ScreenReleaseBackBuffer();
}

void StartGame(const char* title) {
    Nuv_HookSetEventInit(nullptr);
    Nuv_HookSetEventCleanup(nullptr);
    Nuv_ScreenSkipEnable(false);
    PhCtlOfferRgb565(0);
    Nuv_ScreenCreate(title, 64, 48, 8);
    Nuv_ScreenShow(true);
    SetUp2Colours();
    // Past the activation that marks the whole screen at the first flip
    // 100 ms after the window appears.
    Nuv_TimeSleepMS(110);
    FillBackBuffer(0);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
}

std::atomic<int> handled{0};

// A key hook that tries what a hook may not do: present, close, create.
int RefusalsGame(int, char**) {
    Nuv_HookSetEventKey([](int32_t, int32_t, int32_t, int32_t pressed, int32_t) {
        if (!pressed)
            return;
        Nuv_ScreenSetMaxFPS(2);
        Nuv_ScreenFlip();
        const Nuv_ColorEntry colour = {1, 2, 3};
        Nuv_ScreenSetColorList(&colour, 0, 1, 1);
        Nuv_ScreenClose();
        std::printf("create %d\n", Nuv_ScreenCreate("other", 8, 8, 8));
        handled = 1;
    });
    StartGame("refusals");
    Nuv_ScreenDesc* before = Nuv_Screen;
    PhCtlKey('a', 'a', Pk_KF_Cap_Valid | Pk_KF_Key_Down);
    PhCtlKey('a', 'a', Pk_KF_Cap_Valid);
    PhCtlSync();
    std::printf("handled %d, screen %s\n", handled.load(),
                Nuv_Screen == before ? "kept" : "changed");
    Nuv_ScreenSetMaxFPS(30);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    Nuv_ScreenClose();
    return 0;
}

TEST(QnxHooks, PresentingClosingAndCreatingAreRefused) {
    auto child = RunGame(RefusalsGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, std::string(kPlainPath) + "Nuv_ScreenFlip: refused in a hook\n"
                                                   "Nuv_ScreenSetColorList: refused in a hook\n"
                                                   "Nuv_ScreenClose: refused in a hook\n"
                                                   "Nuv_ScreenCreate: refused in a hook\n"
                                                   "create 0\n"
                                                   "handled 1, screen kept\n");
}

// A cleanup hook that closes the screen is refused: the close it runs in
// goes on, once.
int CleanupClosesGame(int, char**) {
    StartGame("cleanup");
    Nuv_HookSetEventCleanup([] { Nuv_ScreenClose(); });
    Nuv_ScreenClose();
    std::printf("screen %s\n", Nuv_Screen ? "left" : "closed");
    return 0;
}

TEST(QnxHooks, CleanupHookThatClosesTheScreenIsRefused) {
    auto child = RunGame(CleanupClosesGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out,
              std::string(kPlainPath) + "Nuv_ScreenClose: refused in a hook\nscreen closed\n");
}

uint32_t DesktopPixel(const std::vector<uint32_t>& screen, int x, int y) {
    return screen[size_t(y) * kDesktopW + size_t(x)] & 0xFFFFFF;
}

// A move hook marks the pointer's square while the game marks a corner of
// its own and flips: the hook's squares are presented, nothing else.
int MarksGame(int, char**) {
    Nuv_HookSetEventMouseMove(
        [](int32_t x, int32_t y) { Nuv_ScreenAddModifiedRect(x - 1, y - 1, x + 2, y + 2); });
    StartGame("marks");
    Nuv_ScreenSetMaxFPS(0);
    FillBackBuffer(1);
    int x = 0, y = 0, w = 0, h = 0;
    PhCtlWindowArea(&x, &y, &w, &h);
    for (int i = 0; i < 200; ++i) {
        PhCtlPointerMove(x + 10 + i % 40, y + 10);
        // Meanwhile the Photon thread runs the hook.
        for (int k = 0; k < 50; ++k)
            Nuv_ScreenAddModifiedRect(0, 0, 1, 1);
        Nuv_ScreenFlip();
    }
    PhCtlPointerMove(x + 30, y + 30);
    PhCtlSync();
    Nuv_ScreenFlip();
    std::vector<uint32_t> screen(size_t(kDesktopW) * kDesktopH);
    PhCtlReadScreen(screen.data(), kDesktopW, kDesktopH);
    const uint32_t red = 0xFF0000;
    const bool marked = DesktopPixel(screen, x + 30, y + 30) == red &&
                        DesktopPixel(screen, x + 10, y + 10) == red &&
                        DesktopPixel(screen, x + 49, y + 10) == red;
    const bool unmarked =
        DesktopPixel(screen, x + 5, y + 40) == 0 && DesktopPixel(screen, x + 60, y + 10) == 0;
    std::printf("marked %d, unmarked %d\n", marked, unmarked);
    Nuv_ScreenClose();
    return 0;
}

TEST(QnxHooks, MarksFromAMoveHookArePresented) {
    auto child = RunGame(MarksGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, std::string(kPlainPath) + "marked 1, unmarked 1\n");
}

int quitCalls = 0;

// The quit hook flips: it is not called again from its own flip, only from
// the game's next one.
int QuitFlipGame(int, char**) {
    Nuv_HookSetEventQuit([] {
        std::printf("quit %d\n", ++quitCalls);
        Nuv_ScreenFlip();
        if (quitCalls == 2)
            Nuv_ExitProcess(4);
    });
    StartGame("quit");
    PhCtlWindowEvent(Ph_WM_CLOSE, 0, 0, 0);
    PhCtlSync();
    for (;;)
        Nuv_ScreenFlip();
}

TEST(QnxHooks, AQuitHookThatFlipsIsNotReentered) {
    auto child = RunGame(QuitFlipGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 4);
    EXPECT_EQ(child.out, std::string(kPlainPath) + "quit 1\nquit 2\n");
}

// The game deletes the mixer while a move hook is making sound calls: the
// hook's calls either reach the mixer or find none.
int MixerDeleteGame(int, char**) {
    Nuv_HookSetEventMouseMove(nuv_test::SoundCallsHook);
    StartGame("sounds");
    if (!Nuv_ModMixerCreate(8))
        return 1;
    nuv_test::MakeClick();
    int x = 0, y = 0, w = 0, h = 0;
    PhCtlWindowArea(&x, &y, &w, &h);
    PhCtlPointerMove(x + 10, y + 10);
    while (!nuv_test::inSoundHook)
        Nuv_TimeSleepMS(1);
    Nuv_ModMixerDelete();
    nuv_test::mixerDeleted = true;
    PhCtlPointerMove(x + 20, y + 20);
    PhCtlSync();
    // The second move's hook ran after the delete.
    std::printf("hook after the delete %d\n", nuv_test::soundMoves >= 2);
    Nuv_ScreenClose();
    return 0;
}

TEST(QnxHooks, DeletingTheMixerWhileHooksPlaySounds) {
    nuv_test::AlsaTestHome home;
    home.UseNull();
    auto child = RunGame(MixerDeleteGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_NE(child.out.find("hook after the delete 1\n"), std::string::npos) << child.out;
}

int32_t Nothing(void*) {
    return 0;
}

// No thread function, no fill function, no title, no back buffer or rows
// shorter than the picture: each refused with the function's failure.
int BadArgumentsGame(int, char**) {
    std::printf("thread %d\n", Nuv_ThreadSpawn(nullptr, "none", nullptr));
    std::printf("stream %s\n",
                Nuv_SoundStreamCreate(44100, 16, 2, nullptr, nullptr) ? "made" : "null");
    std::printf("untitled %d\n", Nuv_ScreenCreate(nullptr, 64, 48, 8));
    Nuv_ThreadWait(Nuv_ThreadSpawn(Nothing, "some", nullptr));
    StartGame("arguments");
    std::vector<uint8_t> other(64 * 48);
    const struct {
        void* buffer;
        int32_t pitch;
    } bad[] = {{nullptr, 64}, {other.data(), 0}, {other.data(), -64}, {other.data(), 63}};
    uint8_t* own = Nuv_Screen->buffer;
    for (const auto& b : bad)
        std::printf("buffer %d ", Nuv_ScreenSetBackBuffer(b.buffer, b.pitch));
    std::printf("kept %d\n", Nuv_Screen->buffer == own && Nuv_Screen->pitch == 64);
    Nuv_ScreenClose();
    return 0;
}

TEST(QnxArguments, BadArgumentsAreRefused) {
    auto child = RunGame(BadArgumentsGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, std::string("Error in Nuv_ThreadSpawn\nthread 0\n"
                                     "Nuv_SoundStreamCreate: no fill function\nstream null\n"
                                     "Nuv_ScreenCreate: no title\nuntitled 0\n") +
                             kPlainPath + "buffer 0 buffer 0 buffer 0 buffer 0 kept 1\n");
}

} // namespace
