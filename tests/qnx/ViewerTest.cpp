// A person's input through the desktop viewer: keys typed and clicks made
// in the X window that shows the Photon desktop reach the game's hooks.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <photon/ScreenControl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "QnxGame.h"
#include "platform/desktop/Desktop.h"
#include "support/XvfbServer.h"

namespace {

// Written by the hooks on the Photon thread while the game reads it: the
// viewer's events arrive whenever the X server passes them on.
std::mutex seenLock;
std::string seen;
// Adds one line per event, so that the log also shows the order in which events arrived.
void OnKey(int32_t, int32_t, int32_t key, int32_t pressed, int32_t) {
    std::lock_guard<std::mutex> guard(seenLock);
    seen += "key " + std::to_string(key) + " " + std::to_string(pressed) + "\n";
}
void OnButton(int32_t x, int32_t y, int32_t button, int32_t pressed) {
    std::lock_guard<std::mutex> guard(seenLock);
    seen += "button " + std::to_string(button) + " " + std::to_string(pressed) + " at " +
            std::to_string(x) + "," + std::to_string(y) + "\n";
}

// What the hooks saw once it is `size` bytes long (or after 5 s).
std::string WaitSeen(size_t size) {
    auto Seen = [] {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen;
    };
    for (int tries = 0; tries < 250; ++tries) {
        PhCtlSync();
        if (Seen().size() >= size)
            break;
        Nuv_TimeSleepMS(20);
    }
    PhCtlSync();
    return Seen();
}

// Shows a screen on the desktop with OnKey as its key hook and opens the
// viewer's display, giving its window when asked; null, having said "no
// viewer", when the window does not come.
Display* StartInViewer(const char* title, Window* viewer = nullptr) {
    Nuv_HookSetEventInit(nullptr);
    Nuv_HookSetEventMouseMove(nullptr);
    Nuv_HookSetEventKey(OnKey);
    PhCtlSetDesktopSize(320, 240);
    Nuv_ScreenCreate(title, 64, 48, 8);
    Nuv_ScreenShow(true);
    Display* d = XOpenDisplay(nullptr);
    const Window window = d ? nuv_test::WaitForWindowNamed(d, "Photon") : 0;
    if (!window) {
        std::printf("no viewer\n");
        return nullptr;
    }
    if (viewer)
        *viewer = window;
    return d;
}

// Runs the game with the desktop shown in a viewer on a private X server;
// it must end normally, without a sanitizer's report.
void RunInViewer(Nuv_GameMainFunc game, nuv_test::ChildResult& child) {
    nuv_test::XvfbServer x({"-screen", "0", "640x480x24"});
    ASSERT_NE(x.display, nullptr);
    setenv("NUV_DESKTOP_VIEWER", "1", 1);
    child = qnx_test::RunGame(game);
    unsetenv("NUV_DESKTOP_VIEWER");
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
}

int ViewerGame(int, char**) {
    Nuv_HookSetEventMouseButton(OnButton);
    Display* d = StartInViewer("viewer");
    if (!d)
        return 0;
    int x, y, w, h;
    PhCtlWindowArea(&x, &y, &w, &h);
    XTestFakeMotionEvent(d, 0, x + 21, y + 11, CurrentTime); // the viewer is at (0, 0)
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    KeyCode a = XKeysymToKeycode(d, XK_a), enter = XKeysymToKeycode(d, XK_KP_Enter);
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XTestFakeKeyEvent(d, a, False, CurrentTime);
    XTestFakeKeyEvent(d, enter, True, CurrentTime);
    XTestFakeKeyEvent(d, enter, False, CurrentTime);
    XSync(d, False);
    const std::string expected = "button 0 1 at 21,11\nbutton 0 0 at 21,11\nkey 97 1\n"
                                 "key 97 0\nkey 61581 1\nkey 61581 0\n";
    const std::string got = WaitSeen(expected.size());
    std::printf("%sfull %d\n", got.c_str(), Nuv_ScreenIsFullscreen());
    XCloseDisplay(d);
    return 0;
}

TEST(QnxViewer, ItsKeysAndClicksReachTheHooks) {
    nuv_test::ChildResult child;
    ASSERT_NO_FATAL_FAILURE(RunInViewer(ViewerGame, child));
    EXPECT_EQ(child.out, "button 0 1 at 21,11\nbutton 0 0 at 21,11\nkey 97 1\nkey 97 0\n"
                         "key 61581 1\nkey 61581 0\nfull 1\n");
}

// The keypad typed in the viewer, Num Lock off and then on: the same codes
// either way, as on the other deliverables.
int KeypadGame(int, char**) {
    Window viewer;
    Display* d = StartInViewer("keypad", &viewer);
    if (!d)
        return 0;
    // Keys go where the focus is: the viewer takes it once it sees its map.
    for (int tries = 0; tries < 250; ++tries) {
        Window focus;
        int revert;
        XGetInputFocus(d, &focus, &revert);
        if (focus == viewer)
            break;
        Nuv_TimeSleepMS(20);
    }
    const KeySym keys[] = {XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4,      XK_KP_5,
                           XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9, XK_KP_Decimal};
    std::string expected;
    auto Type = [&](KeySym sym, int code) {
        KeyCode key = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, key, True, CurrentTime);
        XTestFakeKeyEvent(d, key, False, CurrentTime);
        expected += "key " + std::to_string(code) + " 1\nkey " + std::to_string(code) + " 0\n";
    };
    for (int numLock = 0; numLock < 2; ++numLock) {
        for (int i = 0; i < 11; ++i)
            Type(keys[i], i < 10 ? 304 + i : 294);
        Type(XK_Num_Lock, 278);
    }
    XSync(d, False);
    const std::string got = WaitSeen(expected.size());
    std::printf("%s\n", got == expected ? "same" : got.c_str());
    XCloseDisplay(d);
    return 0;
}

TEST(QnxViewer, TheKeypadGivesItsCodesWithNumLockOffAndOn) {
    nuv_test::ChildResult child;
    ASSERT_NO_FATAL_FAILURE(RunInViewer(KeypadGame, child));
    EXPECT_EQ(child.out, "same\n");
}

// The pointer shows as the game set its cursor: hidden over its window
// when the game hides it, in full screen, shown over the rest of the
// desktop.
int CursorGame(int, char**) {
    Nuv_HookSetEventInit(nullptr);
    Nuv_HookSetEventMouseMove(nullptr);
    Nuv_HookSetEventKey(nullptr);
    PhCtlSetDesktopSize(320, 240);
    Nuv_ScreenCreate("cursor", 64, 48, 8);
    Nuv_ScreenShow(true);
    int x, y, w, h;
    PhCtlWindowArea(&x, &y, &w, &h);
    auto Shown = [](int px, int py) {
        PhCtlPointerMove(px, py);
        PhCtlSync();
        std::vector<uint32_t> screen(320 * 240);
        PhCtlReadScreen(screen.data(), 320, 240); // composing decides
        return nuv_desktop::PointerVisible() ? 1 : 0;
    };
    std::printf("shown %d ", Shown(x + 5, y + 5));
    Nuv_ScreenShowCursor(false);
    std::printf("hidden %d outside %d ", Shown(x + 5, y + 5), Shown(x + w + 5, y));
    Nuv_ScreenShowCursor(true);
    PhCtlKey(0xF08D, 0xF08D, Pk_KF_Cap_Valid | Pk_KF_Key_Down); // full screen
    std::printf("full screen %d\n", Shown(5, 5));
    return 0;
}

TEST(QnxViewer, ThePointerShowsAsTheGameSetItsCursor) {
    auto child = qnx_test::RunGame(CursorGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "shown 1 hidden 0 outside 1 full screen 0\n") << child.err;
}

pid_t xServer = 0; // the private Xvfb the lost-display game ends

// The viewer's X server ends under a running game: the viewer closes with a
// line, the game goes on flipping frames onto the desktop.
int LostDisplayGame(int, char**) {
    Nuv_HookSetEventInit(nullptr);
    PhCtlSetDesktopSize(320, 240);
    Nuv_ScreenCreate("lost", 64, 48, 8);
    Nuv_ScreenShow(true);
    Display* d = XOpenDisplay(nullptr);
    if (!d || !nuv_test::WaitForWindowNamed(d, "Photon")) {
        std::printf("no viewer\n");
        return 0;
    }
    XCloseDisplay(d);
    kill(xServer, SIGKILL);
    for (int frames = 0; frames < 1000 && nuv_desktop::ViewerRunning(); ++frames)
        Nuv_ScreenFlip();
    Nuv_ColorEntry red = {255, 0, 0};
    Nuv_ScreenSetColorList(&red, 1, 1, 0);
    Nuv_BackBufferDesc bb;
    Nuv_ScreenGetBackBuffer(&bb);
    std::memset(bb.buffer, 1, size_t(bb.pitch) * size_t(bb.height));
    Nuv_ScreenReleaseBackBuffer();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    int x, y, w, h;
    PhCtlWindowArea(&x, &y, &w, &h);
    std::vector<uint32_t> screen(320 * 240);
    PhCtlReadScreen(screen.data(), 320, 240);
    std::printf("played on: %06x\n", screen[size_t(y + 10) * 320 + size_t(x + 10)]);
    return 0;
}

TEST(QnxViewer, LosingItsDisplayLeavesTheGamePlaying) {
    nuv_test::XvfbServer x({"-screen", "0", "640x480x24"});
    ASSERT_NE(x.display, nullptr);
    xServer = x.Pid();
    XCloseDisplay(x.display); // this process's connection would die with the server
    x.display = nullptr;
    setenv("NUV_DESKTOP_VIEWER", "1", 1);
    auto child = qnx_test::RunGame(LostDisplayGame);
    unsetenv("NUV_DESKTOP_VIEWER");
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_NE(child.out.find("Desktop viewer: lost the X display :"), std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("the desktop plays on\nplayed on: ff0000\n"), std::string::npos)
        << child.out;
}

} // namespace
