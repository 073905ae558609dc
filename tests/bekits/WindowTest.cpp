// Windows, direct windows and full-screen windows as a BeOS program uses
// them: a direct window following the documented DirectConnected protocol
// with a drawing thread of its own, the window lock, activation and the
// pointer.

#include <BeKitsControl.h>
#include <DirectWindow.h>
#include <InterfaceDefs.h>
#include <Locker.h>
#include <View.h>
#include <Window.h>
#include <WindowScreen.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kWhite = 0xffffff, kBlue = 0x0000ff, kRed = 0xff0000, kGreen = 0x00ff00;

// Waits up to five seconds for done.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

uint32 PixelAt(int32 x, int32 y) {
    int32 w = 0, h = 0;
    std::vector<uint32> pixels(size_t(bekits_read_screen(nullptr, 0, &w, &h)));
    bekits_read_screen(pixels.data(), int32(pixels.size()), &w, &h);
    return pixels[size_t(y) * size_t(w) + size_t(x)];
}

class KitsWindow : public testing::Test {
  protected:
    void SetUp() override {
        bekits_debugger_record(true);
        ASSERT_EQ(bekits_set_desktop_mode(640, 480, 32), B_OK);
    }
};

// The direct window of the documentation's example: DirectConnected copies
// the description under a lock, the drawing thread fills the visible
// rectangles with white whenever the buffer was reset or the clip list
// changed, and the destructor ends the connection before it goes. A
// continuous painter is a game instead: it draws every frame anew, red and
// green by turns, row by row, letting other threads run between rows.
class Painter : public BDirectWindow {
  public:
    explicit Painter(BRect frame, bool continuous = false)
        : BDirectWindow(frame, "painter", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                        B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
          locker("painter"), continuous(continuous) {
        drawer = std::thread([this] { Draw(); });
    }
    ~Painter() override {
        disabled = true;
        Hide();
        Sync();
        ending = true;
        drawer.join();
    }

    void DirectConnected(direct_buffer_info* info) override {
        if (!connected && disabled)
            return;
        if (std::atomic<bool>* until = waitFor.exchange(nullptr)) {
            // The server waits meanwhile; a Show that waited for this call
            // would never set until.
            WaitFor([until] { return until->load(); });
            sawUntil = until->load();
        }
        locker.Lock();
        callers.push_back(find_thread(nullptr));
        states.push_back(info->buffer_state);
        switch (info->buffer_state & B_DIRECT_MODE_MASK) {
        case B_DIRECT_START:
            connected = true;
            [[fallthrough]];
        case B_DIRECT_MODIFY:
            bits = static_cast<uint8*>(info->bits);
            bytesPerRow = info->bytes_per_row;
            bounds = info->window_bounds;
            clipBounds = info->clip_bounds;
            clip.assign(info->clip_list, info->clip_list + info->clip_list_count);
            dirty = dirty || (info->buffer_state & (B_BUFFER_RESET | B_CLIPPING_MODIFIED));
            break;
        case B_DIRECT_STOP:
            connected = false;
            break;
        }
        locker.Unlock();
    }

    // A pixel of the screen: the read-back stops direct access around it.
    uint32 Pixel(int32 x, int32 y) { return PixelAt(x, y); }

    // The first call waits for this flag before it goes on.
    std::atomic<std::atomic<bool>*> waitFor{nullptr};
    std::atomic<bool> sawUntil{false};
    // Under locker, as everything below.
    std::vector<thread_id> callers;
    std::vector<uint32> states;
    std::atomic<int32> painted{0};
    BLocker locker;
    bool connected = false;
    std::vector<clipping_rect> clip;
    clipping_rect bounds{}, clipBounds{};

  private:
    void Draw() {
        while (!ending) {
            locker.Lock();
            if (connected && (dirty || continuous)) {
                const uint32 colour = !continuous ? kWhite : painted % 2 ? kGreen : kRed;
                for (const clipping_rect& r : clip)
                    for (int32 y = r.top; y <= r.bottom; ++y) {
                        for (int32 x = r.left; x <= r.right; ++x)
                            std::memcpy(bits + y * bytesPerRow + 4 * x, &colour, 4);
                        if (continuous)
                            std::this_thread::yield();
                    }
                dirty = false;
                ++painted;
            }
            locker.Unlock();
            snooze(continuous ? 500 : 2000);
        }
    }

    std::atomic<bool> disabled{false}, ending{false};
    const bool continuous;
    bool dirty = false;
    uint8* bits = nullptr;
    int32 bytesPerRow = 0;
    std::thread drawer;
};

TEST_F(KitsWindow, DirectWindowFollowsStartModifyAndStop) {
    auto* w = new Painter(BRect(100, 100, 299, 199));
    // A new window is hidden and locked by the thread that made it.
    EXPECT_TRUE(w->IsHidden());
    EXPECT_TRUE(w->IsLocked());
    // The connection comes after Show has returned, on neither the window's
    // thread nor the caller's.
    std::atomic<bool> shown{false};
    w->waitFor = &shown;
    w->Show();
    shown = true;
    EXPECT_FALSE(w->IsHidden());
    EXPECT_FALSE(w->IsLocked());
    ASSERT_TRUE(WaitFor([&] { return w->painted > 0; }));
    EXPECT_TRUE(w->sawUntil);
    w->locker.Lock();
    ASSERT_FALSE(w->callers.empty());
    EXPECT_NE(w->callers[0], find_thread(nullptr));
    EXPECT_NE(w->callers[0], w->Thread());
    EXPECT_EQ(w->states[0] & B_DIRECT_MODE_MASK, uint32(B_DIRECT_START));
    EXPECT_TRUE(w->states[0] & B_BUFFER_RESET);
    w->locker.Unlock();
    EXPECT_EQ(w->Pixel(100, 100), kWhite);
    EXPECT_EQ(w->Pixel(299, 199), kWhite);

    // Another window over the right half: the clip list loses that half,
    // inline in the description, and the drawing never reaches under it.
    const int32 cover = bekits_open_cover(200, 50, 400, 300, kBlue);
    ASSERT_TRUE(WaitFor([&] {
        w->locker.Lock();
        const bool half = w->clip.size() == 1 && w->clip[0].right == 199;
        w->locker.Unlock();
        return half;
    }));
    w->locker.Lock();
    EXPECT_EQ(w->clipBounds.left, 100);
    EXPECT_EQ(w->clipBounds.right, 199);
    EXPECT_EQ(w->states.back() & B_DIRECT_MODE_MASK, uint32(B_DIRECT_MODIFY));
    EXPECT_TRUE(w->states.back() & B_CLIPPING_MODIFIED);
    w->locker.Unlock();
    EXPECT_EQ(w->Pixel(250, 150), kBlue);
    bekits_close_cover(cover);
    ASSERT_TRUE(WaitFor([&] { return w->Pixel(250, 150) == kWhite; }));

    // Hide stops direct access; Sync returns once it has.
    w->Hide();
    w->Sync();
    w->locker.Lock();
    EXPECT_FALSE(w->connected);
    EXPECT_EQ(w->states.back() & B_DIRECT_MODE_MASK, uint32(B_DIRECT_STOP));
    w->locker.Unlock();
    w->Lock();
    w->Quit();
    EXPECT_EQ(bekits_debugger_count(), 0);
}

// Moving the window resets the buffer at the new place.
TEST_F(KitsWindow, MovedDirectWindowIsResetWhereItNowLies) {
    auto* w = new Painter(BRect(10, 30, 109, 79));
    w->Show();
    ASSERT_TRUE(WaitFor([&] { return w->painted > 0; }));
    w->Lock();
    w->MoveTo(300, 200);
    EXPECT_EQ(w->Frame().left, 300);
    w->Unlock();
    ASSERT_TRUE(WaitFor([&] { return w->Pixel(399, 249) == kWhite; }));
    w->locker.Lock();
    EXPECT_EQ(w->bounds.left, 300);
    EXPECT_EQ(w->bounds.top, 200);
    w->locker.Unlock();
    w->Lock();
    w->Quit();
}

// Views follow a resize when it is made, not when the server carries it
// out: a view added after the resize keeps the size it was given.
TEST_F(KitsWindow, ViewsFollowAResizeAtOnce) {
    auto* w = new BWindow(BRect(0, 0, 99, 99), "resized", B_TITLED_WINDOW, 0);
    auto* before = new BView(BRect(0, 0, 99, 99), "before", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    w->AddChild(before);
    w->MoveTo(20, 20);
    w->ResizeTo(319, 199);
    auto* after = new BView(BRect(0, 0, 319, 199), "after", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    w->AddChild(after);
    w->Sync();
    for (BView* view : {before, after}) {
        const BRect bounds = view->Bounds();
        EXPECT_EQ(bounds.right, 319);
        EXPECT_EQ(bounds.bottom, 199);
    }
    w->Quit();
}

// Screenshots of a direct window that draws all the time show whole frames
// (the read-back and the drawing never meet), and drawing goes on after.
TEST_F(KitsWindow, ReadBackWaitsForTheDirectWindowsFrame) {
    auto* w = new Painter(BRect(100, 100, 299, 199), true);
    w->Show();
    ASSERT_TRUE(WaitFor([&] { return w->painted > 1; }));
    const std::string png = testing::TempDir() + "bekits_read_back.png";
    for (int shot = 0; shot < 20; ++shot) {
        int32 width = 0, height = 0;
        std::vector<uint32> screen(size_t(bekits_read_screen(nullptr, 0, &width, &height)));
        bekits_read_screen(screen.data(), int32(screen.size()), &width, &height);
        const uint32 first = screen[size_t(100) * size_t(width) + 100];
        EXPECT_TRUE(first == kRed || first == kGreen) << std::hex << first;
        int32 torn = 0;
        for (int32 y = 100; y <= 199; ++y)
            for (int32 x = 100; x <= 299; ++x)
                torn += screen[size_t(y) * size_t(width) + size_t(x)] != first;
        EXPECT_EQ(torn, 0) << "shot " << shot;
        EXPECT_TRUE(bekits_write_png(png.c_str()));
    }
    std::remove(png.c_str());
    const int32 before = w->painted;
    EXPECT_TRUE(WaitFor([&] { return w->painted > before + 1; }));
    w->Lock();
    w->Quit();
}

// A call that needs the window's lock, made without it, stops in the
// debugger and changes nothing.
TEST_F(KitsWindow, CallsThatNeedTheLockAreRefusedWithoutIt) {
    auto* w = new BWindow(BRect(50, 50, 149, 149), "unlocked", B_TITLED_WINDOW, 0);
    auto* view = new BView(BRect(0, 0, 99, 99), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    w->AddChild(view);
    w->Show();
    w->MoveTo(200, 200);
    w->ResizeTo(10, 10);
    BPoint where(-1, -1);
    view->GetMouse(&where, nullptr);
    EXPECT_EQ(where.x, -1);
    w->RemoveChild(view);
    EXPECT_EQ(bekits_debugger_count(), 4);
    char last[128];
    bekits_debugger_last(last, sizeof last);
    EXPECT_STREQ(last, "BWindow::RemoveChild: the window must be locked");
    EXPECT_EQ(w->Frame().left, 50);
    EXPECT_EQ(w->Frame().right, 149);
    EXPECT_EQ(w->CountChildren(), 1);
    w->Lock();
    w->MoveTo(200, 200);
    view->GetMouse(&where, nullptr);
    EXPECT_TRUE(w->RemoveChild(view));
    EXPECT_EQ(w->Frame().left, 200);
    EXPECT_EQ(w->CountChildren(), 0);
    w->Quit();
    delete view;
    EXPECT_EQ(bekits_debugger_count(), 4);
}

// A view that records its hooks.
class Watcher : public BView {
  public:
    Watcher() : BView(BRect(0, 0, 99, 99), "watcher", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}
    void MouseMoved(BPoint, uint32 transit, const BMessage*) override {
        if (transit == B_ENTERED_VIEW)
            ++entered;
    }
    std::atomic<int32> entered{0};
};

class Watched : public BWindow {
  public:
    Watched() : BWindow(BRect(100, 100, 199, 199), "watched", B_TITLED_WINDOW, 0) {}
    void WindowActivated(bool active) override { activations.push_back(active); }
    std::vector<bool> activations; // on the window's thread
};

// Moving the pointer from the program is seen as the user's move would be,
// and another application's window that opens takes activation until it
// goes.
TEST_F(KitsWindow, PointerMovesAndOtherWindowsTakeActivation) {
    set_mouse_position(500, 400);
    auto* w = new Watched;
    auto* view = new Watcher;
    w->AddChild(view);
    w->Show();
    ASSERT_TRUE(WaitFor([&] { return w->IsActive(); }));
    ASSERT_EQ(set_mouse_position(150, 150), B_OK);
    EXPECT_TRUE(WaitFor([&] { return view->entered == 1; }));
    const int32 cover = bekits_open_cover(400, 300, 500, 400, kBlue);
    EXPECT_TRUE(WaitFor([&] { return !w->IsActive(); }));
    bekits_close_cover(cover);
    EXPECT_TRUE(WaitFor([&] { return w->IsActive(); }));
    // The hook runs on the window's thread, some time after.
    std::vector<bool> activations;
    WaitFor([&] {
        w->Lock();
        activations = w->activations;
        w->Unlock();
        return activations.size() == 3;
    });
    EXPECT_EQ(activations, (std::vector<bool>{true, false, true}));
    w->Lock();
    w->Quit();
}

// The full-screen window connects on its own thread once it is active in
// its mode, and a workspace switch waits for its disconnection.
class Full : public BWindowScreen {
  public:
    explicit Full(status_t* error) : BWindowScreen("full", B_8_BIT_640x480, error) {}
    void ScreenConnected(bool active) override {
        int32 w = 0, h = 0;
        bekits_read_screen(nullptr, 0, &w, &h);
        calls.push_back({active, find_thread(nullptr), IsLocked(), w, CardInfo() != nullptr});
        ++count;
    }
    struct Call {
        bool active;
        thread_id thread;
        bool locked;
        int32 modeWidth;
        bool card;
    };
    std::vector<Call> calls;
    std::atomic<int32> count{0};
};

TEST_F(KitsWindow, ScreenConnectsOnItsThreadAndWorkspaceSwitchWaits) {
    status_t error;
    auto* s = new Full(&error);
    ASSERT_EQ(error, B_OK);
    s->Show();
    ASSERT_TRUE(WaitFor([&] { return s->count == 1; }));
    bekits_switch_workspace(1);
    // The switch returned: the disconnection has been made, in the mode.
    EXPECT_EQ(s->count, 2);
    bekits_switch_workspace(0);
    ASSERT_TRUE(WaitFor([&] { return s->count == 3; }));
    s->Lock();
    const std::vector<Full::Call> calls = s->calls;
    for (const Full::Call& c : calls) {
        EXPECT_EQ(c.thread, s->Thread());
        EXPECT_TRUE(c.locked);
        EXPECT_EQ(c.modeWidth, 640);
        EXPECT_TRUE(c.card);
    }
    EXPECT_TRUE(calls[0].active);
    EXPECT_FALSE(calls[1].active);
    EXPECT_TRUE(calls[2].active);
    s->Quit();
}

} // namespace
