// The game window under managers from the desktop: a window manager that
// holds windows to their size hints, and a compositing manager that honours
// a visual's alpha.

#include "display/DisplayTest.h"

#include <X11/Xutil.h>

#include <unistd.h>

using namespace nuv_test;

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(server.display, nullptr); }
    void TearDown() override { Nuv_ScreenClose(); }
    // Polls for up to 5 s until done() holds.
    template <typename Done> bool WaitUntil(Done done) {
        for (int i = 0; i < 500; i++) {
            if (done()) {
                return true;
            }
            usleep(10000);
        }
        return done();
    }
    int WindowWidth() {
        XWindowAttributes attributes;
        XGetWindowAttributes(server.display, Backend()->window, &attributes);
        return attributes.width;
    }
    XvfbServer server{{"-screen", "0", "640x480x24"}};
    UnpacedFlips unpaced;
};

TEST_F(ManagerTest, TheScaleResizesTheWindowUnderAWindowManager) {
    XProgram openbox(server, {"openbox"});
    ASSERT_TRUE(WaitForSelectionOwner(server.display, "WM_S0"));
    // The manager drops map requests while it starts: a window of the
    // test's own is mapped once it really manages windows.
    Display* d = server.display;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] {
        XMapWindow(d, probe);
        XWindowAttributes attributes;
        XGetWindowAttributes(d, probe, &attributes);
        return attributes.map_state == IsViewable;
    }));
    XDestroyWindow(d, probe);
    CreateScreen(kWidth, kHeight);
    ASSERT_TRUE(Nuv_ScreenShow(true));
    Nuv_ScreenSetScale(2);
    EXPECT_TRUE(WaitUntil([&] { return WindowWidth() == kWidth * 2; })) << WindowWidth();
    XSizeHints size;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(server.display, Backend()->window, &size, &supplied));
    EXPECT_EQ(size.min_width, kWidth * 2);
    EXPECT_EQ(size.max_height, kHeight * 2);
    Nuv_ScreenSetScale(1);
    EXPECT_TRUE(WaitUntil([&] { return WindowWidth() == kWidth; })) << WindowWidth();
}

TEST_F(ManagerTest, TheWindowIsOpaqueUnderACompositingManager) {
    XProgram xcompmgr(server, {"xcompmgr"});
    ASSERT_TRUE(WaitForSelectionOwner(server.display, "_NET_WM_CM_S0"));
    CreateScreen(kWidth, kHeight);
    ASSERT_TRUE(Nuv_ScreenShow(true));
    const Nuv_ColorEntry colour = {200, 40, 90};
    Nuv_ScreenSetColorList(&colour, 1, 1, 0);
    Nuv_ScreenClear(1);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    SyncLibrary();
    // What the manager composed on the screen, in the window's middle.
    int x, y;
    Display* d = server.display;
    OnRoot(d, kWidth / 2, kHeight / 2, &x, &y);
    auto shown = [&] {
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    };
    EXPECT_TRUE(WaitUntil([&] { return shown() == 0xC8285A; })) << std::hex << shown();
}

} // namespace
