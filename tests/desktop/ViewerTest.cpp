#include <gtest/gtest.h>

#include "platform/desktop/Desktop.h"
#include "support/ChildProcess.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace nd = nuv_desktop;

namespace {

// Events arrive on the viewer's thread.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<nd::InputEvent> events;
    static void Sink(const nd::InputEvent& e, void* user) {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(e);
        self->changed.notify_all();
    }
    // The first event of this kind from index `from` on, waiting up to 5 s.
    bool WaitFor(nd::EventKind kind, nd::InputEvent* out) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] {
            for (const nd::InputEvent& e : events)
                if (e.kind == kind) {
                    *out = e;
                    return true;
                }
            return false;
        });
    }
};

class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(x.display, nullptr) << "Xvfb did not start";
        nd::SetInputSink(Recorder::Sink, &recorder);
    }
    void TearDown() override {
        nd::Destroy();
        nd::SetInputSink(nullptr, nullptr);
    }
    nuv_test::XvfbServer x{{"-screen", "0", "320x240x24"}};
    Recorder recorder;
};

// Configure starts the viewer when the environment or a call enables it.
TEST_F(ViewerTest, StartsOnlyWhenEnabled) {
    nuv_test::ChildResult child = nuv_test::RunInChild([] {
        unsetenv("NUV_DESKTOP_VIEWER");
        if (!nd::Configure(64, 48, 8) || nd::ViewerRunning())
            return 1;
        setenv("NUV_DESKTOP_VIEWER", "1", 1);
        if (!nd::Configure(64, 48, 8) || !nd::ViewerRunning())
            return 2;
        nd::Destroy();
        nd::SetViewerEnabled(false);
        if (!nd::Configure(64, 48, 8) || nd::ViewerRunning())
            return 3;
        nd::SetViewerEnabled(true);
        unsetenv("NUV_DESKTOP_VIEWER");
        bool ok = nd::Configure(64, 48, 8) && nd::ViewerRunning();
        nd::Destroy();
        return ok ? 0 : 4;
    });
    EXPECT_TRUE(child.exited && child.status == 0) << child.status << child.err;
}

TEST_F(ViewerTest, ShowsTheScreenAndFeedsItsInput) {
    ASSERT_TRUE(nd::Configure(64, 48, 16));
    ASSERT_TRUE(nd::StartViewer("viewer test"));
    {
        nd::LockGuard guard;
        uint16_t red = 31u << 11;
        std::memcpy(nd::FrameBuffer() + 10 * nd::BytesPerRow() + 20 * 2, &red, 2);
    }
    Window w = nuv_test::WaitForWindowNamed(x.display, "viewer test");
    ASSERT_NE(w, 0u);

    // The window shows the frame buffer (refreshed without being told).
    unsigned long pixel = 0;
    for (int tries = 0; tries < 100 && pixel != 0xFF0000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XImage* image = XGetImage(x.display, w, 20, 10, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
    }
    EXPECT_EQ(pixel, 0xFF0000u);

    Window child;
    int wx, wy;
    XTranslateCoordinates(x.display, w, DefaultRootWindow(x.display), 0, 0, &wx, &wy, &child);
    XTestFakeMotionEvent(x.display, 0, wx + 30, wy + 7, CurrentTime);
    XTestFakeButtonEvent(x.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(x.display, 1, False, CurrentTime);
    KeyCode a = XKeysymToKeycode(x.display, XK_a);
    XTestFakeKeyEvent(x.display, a, True, CurrentTime);
    XTestFakeKeyEvent(x.display, a, False, CurrentTime);
    XSync(x.display, False);

    nd::InputEvent e;
    ASSERT_TRUE(recorder.WaitFor(nd::EventKind::ButtonUp, &e));
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 7);
    EXPECT_EQ(e.button, 1u);
    ASSERT_TRUE(recorder.WaitFor(nd::EventKind::ButtonDown, &e));
    EXPECT_EQ(e.buttons, 1u);
    ASSERT_TRUE(recorder.WaitFor(nd::EventKind::KeyUp, &e));
    EXPECT_EQ(e.keycap, uint32_t(XK_a));
    EXPECT_EQ(e.code, uint32_t(a));
    EXPECT_FALSE(nd::KeyHeldByCode(a));

    // The window manager's close button.
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(x.display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x.display, "WM_DELETE_WINDOW", False));
    XSendEvent(x.display, w, False, NoEventMask, &close);
    XSync(x.display, False);
    ASSERT_TRUE(recorder.WaitFor(nd::EventKind::CloseRequest, &e));

    // A new size reaches the window.
    ASSERT_TRUE(nd::Configure(80, 60, 32));
    XWindowAttributes attributes = {};
    for (int tries = 0; tries < 100 && attributes.width != 80; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XGetWindowAttributes(x.display, w, &attributes);
    }
    EXPECT_EQ(attributes.width, 80);
    EXPECT_EQ(attributes.height, 60);
}

// The viewer draws the desktop's pointer where it is, while it shows; the
// read-back never holds it.
TEST_F(ViewerTest, DrawsThePointerWhileItShows) {
    ASSERT_TRUE(nd::Configure(64, 48, 32));
    {
        nd::LockGuard guard;
        auto* fb = reinterpret_cast<uint32_t*>(nd::FrameBuffer());
        std::fill(fb, fb + 64 * 48, 0xFF0000u);
    }
    nd::InjectPointerMove(10, 10);
    ASSERT_TRUE(nd::StartViewer("pointer"));
    Window w = nuv_test::WaitForWindowNamed(x.display, "pointer");
    ASSERT_NE(w, 0u);
    // Outline at the hot spot, fill inside, the screen beside it.
    auto Shows = [&](unsigned long outline, unsigned long fill) {
        for (int tries = 0; tries < 100; ++tries) {
            XImage* image = XGetImage(x.display, w, 10, 10, 4, 4, AllPlanes, ZPixmap);
            if (!image)
                return false;
            const bool same = XGetPixel(image, 0, 0) == outline && XGetPixel(image, 1, 2) == fill &&
                              XGetPixel(image, 3, 0) == 0xFF0000;
            XDestroyImage(image);
            if (same)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(Shows(0x000000, 0xFFFFFF));
    nd::SetPointerVisible(false);
    EXPECT_TRUE(Shows(0xFF0000, 0xFF0000));
    nd::SetPointerVisible(true);
    EXPECT_EQ(nd::ReadScreen()[12 * 64 + 11], 0xFF0000u);
}

// A sink that ends the desktop from the viewer's own thread.
TEST_F(ViewerTest, SinkMayDestroyFromTheViewerThread) {
    ASSERT_TRUE(nd::Configure(32, 32, 8));
    ASSERT_TRUE(nd::StartViewer("viewer test"));
    static std::atomic<bool> done{false};
    nd::SetInputSink([](const nd::InputEvent&, void*) { nd::Destroy(), done = true; }, nullptr);
    Window w = nuv_test::WaitForWindowNamed(x.display, "viewer test");
    ASSERT_NE(w, 0u);
    Window child;
    int wx, wy;
    XTranslateCoordinates(x.display, w, DefaultRootWindow(x.display), 0, 0, &wx, &wy, &child);
    XTestFakeMotionEvent(x.display, 0, wx + 3, wy + 3, CurrentTime);
    XSync(x.display, False);
    for (int tries = 0; tries < 250 && !done; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(done);
    EXPECT_FALSE(nd::ViewerRunning());
}

// The X server going away under the viewer ends the viewer, with a line,
// and nothing else: the desktop stays usable and the process lives on.
TEST(ViewerLoss, TheDesktopOutlivesItsXServer) {
    nuv_test::ChildResult child = nuv_test::RunInChild([] {
        auto server = std::make_unique<nuv_test::XvfbServer>(
            std::vector<std::string>{"-screen", "0", "320x240x24"});
        if (!server->display || !nd::Configure(64, 48, 32) || !nd::StartViewer("lost"))
            return 1;
        if (!nuv_test::WaitForWindowNamed(server->display, "lost"))
            return 2;
        server.reset(); // ends the server
        for (int tries = 0; tries < 500 && nd::ViewerRunning(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (nd::ViewerRunning())
            return 3;
        bool usable = nd::Configure(80, 60, 16) && nd::ReadScreen().size() == 80 * 60;
        nd::Destroy();
        std::printf("still here\n");
        return usable ? 0 : 4;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_NE(child.out.find("Desktop viewer: lost the X display :"), std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("the desktop plays on\nstill here\n"), std::string::npos) << child.out;
}

} // namespace
