// The desktop's viewer under a running BeOS game: when its X server goes,
// the viewer closes with a line and the game plays on.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <OS.h>

#include "BeGame.h"
#include "ScreenGame.h"
#include "platform/desktop/Desktop.h"
#include "support/XvfbServer.h"

using namespace nuv_test;

namespace {

pid_t xServer = 0; // the private Xvfb the game ends

int LostDisplayGame() {
    if (!Nuv_ScreenCreate("lost", 160, 100, 8) || !Nuv_ScreenShow(true))
        return 1;
    SetTestPalette();
    for (int tries = 0; tries < 250 && !nuv_desktop::ViewerRunning(); ++tries)
        snooze(20000);
    if (!nuv_desktop::ViewerRunning()) {
        Nuv_ScreenClose();
        return 2;
    }
    kill(xServer, SIGKILL);
    for (int frames = 0; frames < 1000 && nuv_desktop::ViewerRunning(); ++frames)
        Nuv_ScreenFlip();
    Fill(1);
    Nuv_ScreenFlip();
    const nuv_test::Screen screen = ReadBack();
    std::printf("played on: %d red pixels\n", screen.Count(kRed));
    Nuv_ScreenClose();
    return 0;
}

TEST(BeViewer, LosingItsDisplayLeavesTheGamePlaying) {
    XvfbServer x({"-screen", "0", "640x480x24"});
    ASSERT_NE(x.display, nullptr);
    xServer = x.Pid();
    XCloseDisplay(x.display); // this process's connection would die with the server
    x.display = nullptr;
    TempDir root;
    MakeOnRoot(root, "/boot/apps/Game/game", true);
    setenv("NUV_DESKTOP_VIEWER", "1", 1);
    GameOptions options;
    options.before = [] {
        bekits_set_desktop_mode(640, 480, 32);
        Nuv_ScreenSkipEnable(false);
    };
    auto child = RunGame(root, LostDisplayGame, options);
    unsetenv("NUV_DESKTOP_VIEWER");
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("Desktop viewer: lost the X display :"), std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("played on: 16000 red pixels\n"), std::string::npos) << child.out;
}

} // namespace
