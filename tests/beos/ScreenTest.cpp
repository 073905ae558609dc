// The BeOS screens on the stand-in kits: what reaches the frame buffer in a
// window and in full screen, at every depth and scale, under covering
// windows and workspace switches, and the blitter's life.

#include <gtest/gtest.h>

#include <Application.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BeGame.h"
#include "ScreenGame.h"

using namespace nuv_test;

namespace {

ChildResult Play(std::function<int()> game, int32_t depth = 32, int32_t width = 800,
                 int32_t height = 600) {
    GameOptions options;
    options.before = [=] {
        bekits_set_desktop_mode(width, height, depth);
        // Every flip presents: on a loaded machine a late frame would make
        // the pacer skip the next one, whose pixels a test reads back.
        Nuv_ScreenSkipEnable(false);
    };
    return RunGame(GameRoot(), std::move(game), options);
}

void ExpectPlayed(const ChildResult& r) {
    EXPECT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Nuv_Main returned 0"), std::string::npos) << r.out;
}

// The game's red rectangle reaches the frame buffer exactly where it was
// marked, at every depth and scale; the rest of the picture stays black.
TEST(BeScreen, MarkedRectanglesOnlyAtEveryDepthAndScale) {
    for (int32_t depth : {8, 15, 16, 32})
        for (int32_t scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " scale " << scale);
            ExpectPlayed(Play(
                [scale] {
                    GAME_CHECK(Nuv_ScreenCreate("rects", 160, 100, 8));
                    Nuv_ScreenSetScale(scale);
                    Nuv_ScreenShow(true);
                    GAME_CHECK(WaitFor(Connected));
                    SetTestPalette();
                    // A black picture first: the scale change before Show
                    // left the whole picture marked.
                    Fill(0);
                    Nuv_ScreenFlip();
                    Fill(1, 10, 20, 30, 40);
                    Nuv_ScreenFlip();
                    Screen s = ReadBack();
                    // Inclusive: 21 x 21 back-buffer pixels, 41 x 41 at scale 2.
                    const int32_t side = scale == 1 ? 21 : 41;
                    GAME_CHECK(s.Count(kRed) == side * side);
                    GAME_CHECK(s.OnlyIn(kRed, kLeft + 10 * scale, kTop + 20 * scale,
                                        kLeft + 10 * scale + side - 1,
                                        kTop + 20 * scale + side - 1));
                    // The rest of the window is black, its tab and the desktop
                    // around it are neither red nor black.
                    GAME_CHECK(s.At(kLeft, kTop) == 0);
                    GAME_CHECK(s.At(kLeft + 160 * scale - 1, kTop + 100 * scale - 1) == 0);
                    GAME_CHECK(s.At(kLeft + 160 * scale, kTop) != 0);
                    Nuv_ScreenClose();
                    return 0;
                },
                depth));
        }
}

// Under a covering window only the visible part is converted; once the
// cover moves away the redraw hook asks for the rest, and drawing it
// completes the picture.
std::atomic<int32_t> redrawLeft{-1}, redrawRight{-1};

void OnRedraw(Nuv_RectStruct* r) {
    redrawLeft = r->left;
    redrawRight = r->right;
}

TEST(BeScreen, CoveredPartIsLeftAloneAndRedrawnWhenUncovered) {
    ExpectPlayed(Play([] {
        Nuv_HookSetEventRedraw(OnRedraw);
        GAME_CHECK(Nuv_ScreenCreate("covered", 200, 100, 8));
        Nuv_ScreenShow(true);
        // Showing exposes the whole window.
        GAME_CHECK(WaitFor([] { return redrawRight == 200; }));
        SetTestPalette();
        // Covers the right half of the content and more.
        const int32_t cover = bekits_open_cover(kLeft + 100, 0, 500, 300, kBlue);
        redrawLeft = -1;
        Fill(1);
        Nuv_ScreenFlip();
        Screen s = ReadBack();
        GAME_CHECK(s.OnlyIn(kRed, kLeft, kTop, kLeft + 99, kTop + 99));
        GAME_CHECK(s.At(kLeft + 150, kTop + 50) == kBlue);

        bekits_move_cover(cover, 600, 400);
        GAME_CHECK(WaitFor([] { return redrawLeft >= 0; }));
        // The uncovered half, grown by a pixel where it is not at the border.
        GAME_CHECK(redrawLeft == 99 && redrawRight == 200);
        s = ReadBack();
        GAME_CHECK(s.At(kLeft + 150, kTop + 50) == 0);
        Mark(redrawLeft, 0, redrawRight, 100);
        Nuv_ScreenFlip();
        s = ReadBack();
        GAME_CHECK(s.OnlyIn(kRed, kLeft, kTop, kLeft + 199, kTop + 99));
        Nuv_ScreenClose();
        return 0;
    }));
}

// Full screen at 320 x 240 takes the 640 x 480 mode at scale 2 and converts
// the whole picture whatever was marked; 320 x 200 is centred 40 rows down.
TEST(BeScreen, FullScreenConvertsTheWholePictureCentred) {
    for (int32_t height : {240, 200}) {
        SCOPED_TRACE(height);
        ExpectPlayed(Play([height] {
            Nuv_ScreenSetFullscreen(true);
            GAME_CHECK(Nuv_ScreenCreate("full", 320, height, 8));
            GAME_CHECK(Nuv_Screen->d_scale == 2);
            Nuv_ScreenShow(true);
            SetTestPalette();
            Fill(1, 100, 100, 101, 101);
            Nuv_BackBufferDesc bb;
            Nuv_ScreenGetBackBuffer(&bb);
            bb.buffer[0] = 2;
            Nuv_ScreenReleaseBackBuffer();
            Nuv_ScreenFlip();
            Screen s = ReadBack();
            GAME_CHECK(s.width == 640 && s.height == 480);
            const int32_t top = (480 - 2 * height) / 2;
            GAME_CHECK(s.At(0, top) == kGreen && s.At(1, top + 1) == kGreen);
            GAME_CHECK(s.Count(kGreen) == 4);
            GAME_CHECK(s.Count(kRed) == 640 * 2 * height - 4);
            if (top > 0)
                GAME_CHECK(s.At(0, top - 1) == 0 && s.At(639, 479 - top + 1) == 0);
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

// Colours set once in the window are the full-screen mode's at every
// switch to it, and again when its workspace comes back.
TEST(BeScreen, FullScreenShowsTheColoursSetBeforeTheSwitch) {
    ExpectPlayed(Play([] {
        GAME_CHECK(Nuv_ScreenCreate("colours", 320, 200, 8));
        Nuv_ScreenShow(true);
        SetTestPalette();
        const auto presentsRed = [] {
            Fill(1);
            Nuv_ScreenFlip();
            const Screen s = ReadBack();
            return s.At(330, 250) == kRed;
        };
        for (int round = 0; round < 2; ++round) {
            GAME_CHECK(Nuv_ScreenSetFullscreen(true));
            GAME_CHECK(presentsRed());
            GAME_CHECK(!Nuv_ScreenSetFullscreen(false));
        }
        GAME_CHECK(Nuv_ScreenSetFullscreen(true));
        bekits_switch_workspace(1);
        bekits_switch_workspace(0);
        GAME_CHECK(presentsRed());
        Nuv_ScreenClose();
        return 0;
    }));
}

// Components outside 0-255 are taken as 0 or 255 by the 8-bit window's
// system-palette indices and by the full-screen mode's palette alike.
TEST(BeScreen, ColourComponentsOutsideTheRangeAreClamped) {
    const struct {
        bool full;
        int32_t desktopDepth, x, top, bottom; // screen pixels in the picture's halves
    } cases[] = {{false, 8, kLeft + 80, kTop + 10, kTop + 90}, {true, 32, 320, 150, 330}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        ExpectPlayed(Play(
            [c] {
                Nuv_ScreenSetFullscreen(c.full);
                GAME_CHECK(Nuv_ScreenCreate("clamped", 160, 100, 8));
                Nuv_ScreenShow(true);
                GAME_CHECK(WaitFor(Connected));
                const Nuv_ColorEntry colours[2] = {{255, 1080, 255}, {-300, 256, -1}};
                Nuv_ScreenSetColorList(colours, 1, 2, 0);
                Nuv_BackBufferDesc bb;
                Nuv_ScreenGetBackBuffer(&bb);
                for (int32_t y = 0; y < bb.height; ++y)
                    std::memset(bb.buffer + y * bb.pitch, y < 50 ? 1 : 2, size_t(bb.width));
                Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
                Nuv_ScreenReleaseBackBuffer();
                Nuv_ScreenFlip();
                const Screen s = ReadBack();
                GAME_CHECK(s.At(c.x, c.top) == 0xffffff);
                GAME_CHECK(s.At(c.x, c.bottom) == kGreen);
                Nuv_ScreenClose();
                return 0;
            },
            c.desktopDepth));
    }
}

// A game larger than its full-screen mode (700 x 500 gets 640 x 480) is
// drawn from the top-left corner and cut at the mode's edges, never past
// the frame buffer.
TEST(BeScreen, FullScreenGameLargerThanItsModeStaysInside) {
    ExpectPlayed(Play([] {
        Nuv_ScreenSetFullscreen(true);
        GAME_CHECK(Nuv_ScreenCreate("large", 700, 500, 8));
        GAME_CHECK(Nuv_Screen->d_scale == 1);
        Nuv_ScreenShow(true);
        SetTestPalette();
        Fill(1);
        Nuv_ScreenFlip();
        Screen s = ReadBack();
        GAME_CHECK(s.width == 640 && s.height == 480);
        GAME_CHECK(s.Count(kRed) == 640 * 480);
        Nuv_ScreenClose();
        return 0;
    }));
}

// Another workspace stalls presentation until the user comes back; the
// frame buffer, cleared on return, then gets the whole picture again, not
// only the stalled frame's rectangle.
TEST(BeScreen, WorkspaceSwitchStallsAndPresentsTheWholePictureOnReturn) {
    ExpectPlayed(Play([] {
        Nuv_ScreenSetMultithreaded(false);
        Nuv_ScreenSetFullscreen(true);
        GAME_CHECK(Nuv_ScreenCreate("away", 640, 480, 8));
        GAME_CHECK(Nuv_Screen->d_scale == 1);
        Nuv_ScreenShow(true);
        SetTestPalette();
        Fill(1);
        Nuv_ScreenFlip();
        GAME_CHECK(ReadBack().Count(kRed) == 640 * 480);

        bekits_switch_workspace(1);
        std::atomic<bool> back{false};
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            back = true;
            bekits_switch_workspace(0);
        });
        Fill(2, 0, 0, 9, 9);
        Nuv_ScreenFlip();
        const bool stalled = back;
        user.join();
        GAME_CHECK(stalled);
        GAME_CHECK(ReadBack().Count(kGreen) == 640 * 480);
        Nuv_ScreenClose();
        return 0;
    }));
}

struct KeyEvent {
    int32_t x, y, key, pressed, modifiers;
};
std::mutex keysLock;
std::vector<KeyEvent> keys;

void OnKey(int32_t x, int32_t y, int32_t key, int32_t pressed, int32_t modifiers) {
    std::lock_guard<std::mutex> guard(keysLock);
    keys.push_back({x, y, key, pressed, modifiers});
}

bool KeysSeen(size_t n) {
    std::lock_guard<std::mutex> guard(keysLock);
    return keys.size() >= n;
}

// Shift + A: the left Shift key itself, then A as 97 with the Shift bit;
// with keypad + held, bit 7. Nuv_KeyGetMap shows the held keys by key code.
TEST(BeScreen, ShiftAIsDeliveredWithTheShiftBit) {
    ExpectPlayed(Play([] {
        Nuv_HookSetEventKey(OnKey);
        GAME_CHECK(Nuv_ScreenCreate("keys", 160, 100, 8));
        Nuv_ScreenShow(true);
        bekits_press_key(0x4b);
        GAME_CHECK(WaitFor([] { return KeysSeen(1); }));
        uint8_t map[256] = {};
        map[200] = 7;
        GAME_CHECK(Nuv_KeyGetMap(map) && map[0x4b] == 0x80 && map[0x3c] == 0 && map[200] == 7);
        GAME_CHECK(Tap(0x3c));
        bekits_release_key(0x4b);
        GAME_CHECK(WaitFor([] { return KeysSeen(4); }));
        // Keypad + held (it scales the window, and is not delivered) sets bit 7.
        bekits_press_key(0x3a);
        GAME_CHECK(Tap(0x3c));
        bekits_release_key(0x3a);
        GAME_CHECK(WaitFor([] { return KeysSeen(6); }));
        GAME_CHECK(WaitFor([&] { return !Nuv_KeyGetMap(map); }));
        GAME_CHECK(map[0x3c] == 0 && map[0x3a] == 0);
        std::lock_guard<std::mutex> guard(keysLock);
        const KeyEvent want[] = {{0, 0, 321, 1, 1}, {0, 0, 97, 1, 1},    {0, 0, 97, 0, 1},
                                 {0, 0, 321, 0, 0}, {0, 0, 97, 1, 0x80}, {0, 0, 97, 0, 0x80}};
        GAME_CHECK(keys.size() == 6);
        for (size_t i = 0; i < 6; ++i)
            GAME_CHECK(std::memcmp(&keys[i], &want[i], sizeof(KeyEvent)) == 0);
        Nuv_ScreenClose();
        return 0;
    }));
}

// A key hook that doubles the scale on A.
void OnKeyScales(int32_t x, int32_t y, int32_t key, int32_t pressed, int32_t modifiers) {
    OnKey(x, y, key, pressed, modifiers);
    if (key == 97 && pressed)
        Nuv_ScreenSetScale(2);
}

// The game holds the back buffer while a scale change (keypad +, or a key
// hook's Nuv_ScreenSetScale) waits for it on the input thread, and its
// window goes meanwhile: switched to full screen, switched by keypad Enter
// (taken by Nuv_ScreenSetColorList), or closed. Closing the view waits for
// the input thread, whose wait must end with its view.
TEST(BeScreen, WindowGoesWhileTheScaleKeyWaitsForTheBackBuffer) {
    for (bool hook : {false, true})
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << "hook " << hook << " way " << way);
            ExpectPlayed(Play([hook, way] {
                Nuv_HookSetEventKey(hook ? OnKeyScales : OnKey);
                GAME_CHECK(Nuv_ScreenCreate("held", 160, 100, 8));
                Nuv_ScreenShow(true);
                if (way == 1) {
                    // Keypad Enter has been seen once the space after it arrives.
                    bekits_press_key(0x5b);
                    bekits_press_key(0x5e);
                    GAME_CHECK(WaitFor([] { return KeysSeen(1); }));
                }
                Nuv_BackBufferDesc bb;
                GAME_CHECK(Nuv_ScreenGetBackBuffer(&bb));
                bekits_press_key(hook ? 0x3c : 0x3a);
                // Resized: the input thread goes on to take the back buffer.
                GAME_CHECK(
                    WaitFor([] { return Nuv_ScreenLoadField(&Nuv_Screen->d_width) == 320; }));
                if (way == 0)
                    Nuv_ScreenSetFullscreen(true);
                else if (way == 1)
                    SetTestPalette(1);
                else
                    Nuv_ScreenClose();
                GAME_CHECK(way == 2 || Nuv_ScreenIsFullscreen());
                Nuv_ScreenReleaseBackBuffer();
                Nuv_ScreenClose();
                return 0;
            }));
        }
}

struct MouseEvent {
    int32_t x, y, button, pressed; // button -1 for a move
};
std::mutex mouseLock;
std::vector<MouseEvent> mouse;

void OnMove(int32_t x, int32_t y) {
    std::lock_guard<std::mutex> guard(mouseLock);
    mouse.push_back({x, y, -1, 0});
}

void OnButton(int32_t x, int32_t y, int32_t button, int32_t pressed) {
    std::lock_guard<std::mutex> guard(mouseLock);
    mouse.push_back({x, y, button, pressed});
}

bool MouseSeen(size_t n) {
    std::lock_guard<std::mutex> guard(mouseLock);
    return mouse.size() >= n;
}

// Whether the hooks saw exactly these events, in order; mouseLock held.
template <size_t N> bool MouseWas(const MouseEvent (&want)[N]) {
    if (mouse.size() != N)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (std::memcmp(&mouse[i], &want[i], sizeof(MouseEvent)) != 0)
            return false;
    return true;
}

// A picture at scale 2 in full screen's 640 x 480, centred there.
struct CentredPicture {
    int32_t width, height, left, top;
};
constexpr CentredPicture kCentredPictures[] = {{320, 200, 0, 40}, {200, 150, 120, 90}};

// At scale 2 the pointer comes in back-buffer pixels; a button pressed
// over the window and released outside it is released for the game, one
// pressed and released outside delivers nothing.
TEST(BeScreen, PointerAndButtonsInBackBufferPixels) {
    ExpectPlayed(Play([] {
        Nuv_HookSetEventMouseMove(OnMove);
        Nuv_HookSetEventMouseButton(OnButton);
        GAME_CHECK(Nuv_ScreenCreate("mouse", 160, 100, 8));
        Nuv_ScreenSetScale(2);
        Nuv_ScreenShow(true);
        bekits_move_pointer(kLeft + 101, kTop + 51);
        GAME_CHECK(WaitFor([] { return MouseSeen(1); }));
        bekits_move_pointer(kLeft + 103, kTop + 51);
        GAME_CHECK(WaitFor([] { return MouseSeen(2); }));
        bekits_set_buttons(1);
        GAME_CHECK(WaitFor([] { return MouseSeen(3); }));
        bekits_set_buttons(0);
        GAME_CHECK(WaitFor([] { return MouseSeen(4); }));
        bekits_set_buttons(4);
        GAME_CHECK(WaitFor([] { return MouseSeen(5); }));
        bekits_move_pointer(700, 500);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        bekits_set_buttons(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        bekits_set_buttons(2);
        GAME_CHECK(WaitFor([] { return MouseSeen(6); }));
        bekits_set_buttons(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        std::lock_guard<std::mutex> guard(mouseLock);
        const MouseEvent want[] = {{50, 25, -1, 0}, {51, 25, -1, 0}, {51, 25, 0, 1},
                                   {51, 25, 0, 0},  {51, 25, 2, 1},  {51, 25, 2, 0}};
        GAME_CHECK(MouseWas(want));
        Nuv_ScreenClose();
        return 0;
    }));
}

// A button pressed and released outside the window, within twice its size,
// reaches no hook, one pressed inside does, also when the window server
// was busy (another application's window moving) while the window was
// made. Each tap of a key spans two polls of the input thread, one of
// which reads the pointer.
TEST(BeScreen, ButtonsOutsideANewWindowStayUnreported) {
    ExpectPlayed(Play([] {
        Nuv_HookSetEventMouseMove(OnMove);
        Nuv_HookSetEventMouseButton(OnButton);
        for (int32_t round = 0; round < 5; ++round) {
            const int32_t cover = bekits_open_cover(600, 400, 699, 499, kBlue);
            std::atomic<bool> made{false};
            std::thread other([&] {
                for (int32_t i = 0; !made; ++i)
                    bekits_move_cover(cover, 600 + i % 50, 400);
            });
            const bool created = Nuv_ScreenCreate("outside", 320, 200, 8);
            made = true;
            other.join();
            bekits_close_cover(cover);
            GAME_CHECK(created);
            Nuv_ScreenShow(true);
            bekits_move_pointer(400, 300);
            bekits_set_buttons(1);
            GAME_CHECK(Tap(0x3c));
            bekits_set_buttons(0);
            GAME_CHECK(Tap(0x3c));
            bekits_move_pointer(kLeft + 10, kTop + 20 + round);
            GAME_CHECK(WaitFor([] { return MouseSeen(1); }));
            bekits_set_buttons(1);
            GAME_CHECK(WaitFor([] { return MouseSeen(2); }));
            bekits_set_buttons(0);
            GAME_CHECK(WaitFor([] { return MouseSeen(3); }));
            Nuv_ScreenClose();
            std::lock_guard<std::mutex> guard(mouseLock);
            const int32_t y = 20 + round;
            const MouseEvent want[] = {{10, y, -1, 0}, {10, y, 0, 1}, {10, y, 0, 0}};
            GAME_CHECK(MouseWas(want));
            mouse.clear();
        }
        return 0;
    }));
}

// In full screen the pointer reports the pixels of the centred picture,
// motion and buttons alike, and is held inside the picture.
TEST(BeScreen, FullScreenPointerInPicturePixels) {
    for (const CentredPicture& c : kCentredPictures) {
        SCOPED_TRACE(c.width);
        ExpectPlayed(Play([c] {
            Nuv_HookSetEventMouseMove(OnMove);
            Nuv_HookSetEventMouseButton(OnButton);
            Nuv_ScreenSetFullscreen(true);
            GAME_CHECK(Nuv_ScreenCreate("full pointer", c.width, c.height, 8));
            Nuv_ScreenShow(true);
            bekits_move_pointer(c.left + 101, c.top + 101);
            GAME_CHECK(WaitFor([] { return MouseSeen(1); }));
            bekits_set_buttons(1);
            GAME_CHECK(WaitFor([] { return MouseSeen(2); }));
            bekits_move_pointer(639, 479);
            GAME_CHECK(WaitFor([] { return MouseSeen(3); }));
            bekits_set_buttons(0);
            GAME_CHECK(WaitFor([] { return MouseSeen(4); }));
            std::lock_guard<std::mutex> guard(mouseLock);
            const int32_t r = c.width - 1, b = c.height - 1;
            const MouseEvent want[] = {
                {50, 50, -1, 0}, {50, 50, 0, 1}, {r, b, -1, 0}, {r, b, 0, 0}};
            GAME_CHECK(MouseWas(want));
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

std::mutex redrawLock;
std::vector<Nuv_RectStruct> redraws;

void OnRedrawRecord(Nuv_RectStruct* r) {
    std::lock_guard<std::mutex> guard(redrawLock);
    redraws.push_back(*r);
}

// A redraw hook that scales the window while the game holds the back
// buffer: the game can still close the window, which waits for the thread
// running that hook.
std::atomic<int32_t> scaledRedraws{0};

void OnRedrawScales(Nuv_RectStruct*) {
    Nuv_ScreenSetScale(2);
    ++scaledRedraws;
}

TEST(BeScreen, RedrawHookScalesWhileTheGameHoldsTheBackBuffer) {
    ExpectPlayed(Play([] {
        GAME_CHECK(Nuv_ScreenCreate("redraw scales", 160, 100, 8));
        Nuv_ScreenShow(true);
        GAME_CHECK(WaitFor(Connected));
        const int32_t cover = bekits_open_cover(0, 0, 300, 300, kBlue);
        Nuv_BackBufferDesc bb;
        GAME_CHECK(Nuv_ScreenGetBackBuffer(&bb));
        Nuv_HookSetEventRedraw(OnRedrawScales);
        bekits_move_cover(cover, 500, 400);
        GAME_CHECK(WaitFor([] { return Nuv_ScreenLoadField(&Nuv_Screen->d_width) == 320; }));
        Nuv_ScreenClose();
        bekits_close_cover(cover);
        return 0;
    }));
}

// In full screen the redraw hook is asked for the picture's pixels under
// the update, the picture being centred in the mode; an update of the
// border around it asks for nothing.
TEST(BeScreen, FullScreenRedrawInPicturePixels) {
    for (const CentredPicture& c : kCentredPictures) {
        SCOPED_TRACE(c.width);
        ExpectPlayed(Play([c] {
            Nuv_HookSetEventRedraw(OnRedrawRecord);
            Nuv_ScreenSetFullscreen(true);
            GAME_CHECK(Nuv_ScreenCreate("full redraw", c.width, c.height, 8));
            Nuv_ScreenShow(true);
            BWindow* window = be_app->WindowAt(0);
            GAME_CHECK(window && window->Lock());
            BView* view = window->ChildAt(0);
            // Picture pixels (100, 50) to (101, 51), then the mode's top row.
            view->Draw(BRect(float(c.left + 200), float(c.top + 100), float(c.left + 203),
                             float(c.top + 103)));
            view->Draw(BRect(0, 0, 639, 0));
            window->Unlock();
            std::lock_guard<std::mutex> guard(redrawLock);
            // Widened by a pixel each way, as every redraw is.
            GAME_CHECK(redraws.size() == 1);
            GAME_CHECK(redraws[0].left == 99 && redraws[0].top == 49);
            GAME_CHECK(redraws[0].right == 102 && redraws[0].bottom == 52);
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

// With the cursor switched off the pointer disappears over the view and
// comes back when it leaves, also when the window opens under the pointer
// (its activation and the pointer's entry then both want it hidden).
TEST(BeScreen, HiddenCursorOnlyOverTheView) {
    for (bool under : {false, true}) {
        SCOPED_TRACE(under);
        ExpectPlayed(Play([under] {
            bekits_move_pointer(under ? kLeft + 40 : kLeft + 300, kTop + 50);
            GAME_CHECK(Nuv_ScreenCreate("cursor", 160, 100, 8));
            Nuv_ScreenShowCursor(false);
            Nuv_ScreenShow(true);
            GAME_CHECK(under || !bekits_cursor_hidden());
            bekits_move_pointer(kLeft + 50, kTop + 50);
            GAME_CHECK(WaitFor([] { return bekits_cursor_hidden(); }));
            bekits_move_pointer(kLeft + 300, kTop + 50);
            GAME_CHECK(WaitFor([] { return !bekits_cursor_hidden(); }));
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

// The window moves where it is told, and the picture follows it; the
// pointer put into the window is seen entering it, as if the user moved it.
TEST(BeScreen, PositionAndPointerPlacesFollowTheWindow) {
    ExpectPlayed(Play([] {
        bekits_move_pointer(700, 500);
        GAME_CHECK(Nuv_ScreenCreate("moved", 160, 100, 8));
        Nuv_ScreenShowCursor(false);
        Nuv_ScreenShow(true);
        SetTestPalette();
        GAME_CHECK(Nuv_ScreenSetPosition(100, 80));
        int32_t x = 0, y = 0;
        GAME_CHECK(Nuv_ScreenGetPosition(&x, &y) && x == 100 && y == 80);
        GAME_CHECK(WaitFor(
            [] {
                Fill(1);
                Nuv_ScreenFlip();
                const Screen s = ReadBack();
                return s.At(100, 80) == kRed && s.At(259, 179) == kRed && s.At(99, 80) != kRed;
            },
            true));
        GAME_CHECK(!bekits_cursor_hidden());
        GAME_CHECK(Nuv_ScreenSetCursorPos(10, 10) == B_OK);
        GAME_CHECK(WaitFor([] { return bekits_cursor_hidden(); }));
        GAME_CHECK(bekits_debugger_count() == 0);
        Nuv_ScreenClose();
        return 0;
    }));
}

// Another application's window that opens takes activation: the game's
// window shows the pointer again, and takes input again once the other
// window has gone.
TEST(BeScreen, AnotherApplicationInFrontDeactivatesTheWindow) {
    ExpectPlayed(Play([] {
        bekits_move_pointer(kLeft + 50, kTop + 50);
        GAME_CHECK(Nuv_ScreenCreate("behind", 160, 100, 8));
        Nuv_ScreenShowCursor(false);
        Nuv_ScreenShow(true);
        GAME_CHECK(WaitFor([] { return bekits_cursor_hidden(); }));
        // Elsewhere on the desktop: nothing of the game is covered.
        const int32_t cover = bekits_open_cover(500, 300, 700, 500, kBlue);
        GAME_CHECK(WaitFor([] { return !bekits_cursor_hidden(); }));
        bekits_close_cover(cover);
        GAME_CHECK(WaitFor([] { return bekits_cursor_hidden(); }));
        GAME_CHECK(Tap(0x3c));
        Nuv_ScreenClose();
        return 0;
    }));
}

std::atomic<int32_t> quits{0};
void OnQuit() {
    ++quits;
}

// The close button does not close the window, nor a close request the
// full-screen mode switched to: the quit hook is called at the next flip,
// and at every flip after it.
TEST(BeScreen, CloseRequestCallsTheQuitHookAtTheNextFlips) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        ExpectPlayed(Play([full] {
            Nuv_HookSetEventQuit(OnQuit);
            GAME_CHECK(Nuv_ScreenCreate("close", 320, 200, 8));
            Nuv_ScreenShow(true);
            if (full)
                GAME_CHECK(Nuv_ScreenSetFullscreen(true));
            bekits_press_close_button();
            GAME_CHECK(WaitFor([] { return quits > 0; }, true));
            const int32_t before = quits;
            Nuv_ScreenFlip();
            GAME_CHECK(quits == before + 1);
            GAME_CHECK(Nuv_ScreenIsFullscreen() == full);
            Fill(0);
            Nuv_ScreenFlip();
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

std::atomic<int32_t> inits{0};
void OnInit() {
    ++inits;
}

// Keypad + doubles the window at scale 1; keypad Enter twice within a
// second switches to full screen once, where keypad + does nothing.
TEST(BeScreen, KeypadPlusScalesAndKeypadEnterSwitchesOnce) {
    ExpectPlayed(Play([] {
        Nuv_HookSetEventInit(OnInit);
        GAME_CHECK(Nuv_ScreenCreate("keypad", 320, 200, 8));
        Nuv_ScreenShow(true);
        GAME_CHECK(inits == 1);
        GAME_CHECK(Tap(0x3a));
        GAME_CHECK(WaitFor([] { return Nuv_ScreenGetScale() == 2; }));
        GAME_CHECK(Nuv_ScreenLoadField(&Nuv_Screen->d_width) == 640 &&
                   Nuv_ScreenLoadField(&Nuv_Screen->d_height) == 400);

        GAME_CHECK(Tap(0x5b));
        GAME_CHECK(Tap(0x5b));
        GAME_CHECK(WaitFor([] { return Nuv_ScreenIsFullscreen(); }, true));
        for (int i = 0; i < 10; ++i)
            Nuv_ScreenFlip();
        GAME_CHECK(inits == 2);
        GAME_CHECK(Nuv_ScreenIsFullscreen());
        GAME_CHECK(Tap(0x3a));
        Nuv_ScreenFlip();
        GAME_CHECK(Nuv_ScreenGetScale() == 2);
        Nuv_ScreenClose();
        return 0;
    }));
}

// Scales other than 1 and 2 are ignored: the window keeps its size and
// the game goes on drawing into it.
TEST(BeScreen, ScalesOtherThanOneAndTwoAreIgnored) {
    ExpectPlayed(Play([] {
        GAME_CHECK(Nuv_ScreenCreate("scales", 160, 100, 8));
        Nuv_ScreenShow(true);
        SetTestPalette();
        for (int32_t scale : {3, 0, -1, 100}) {
            Nuv_ScreenSetScale(scale);
            GAME_CHECK(Nuv_ScreenGetScale() == 1 && Nuv_ScreenLoadScale() == 1);
            GAME_CHECK(Nuv_ScreenLoadField(&Nuv_Screen->d_width) == 160 &&
                       Nuv_ScreenLoadField(&Nuv_Screen->d_height) == 100);
        }
        Fill(1);
        Nuv_ScreenFlip();
        GAME_CHECK(ReadBack().Count(kRed) == 160 * 100);
        GAME_CHECK(bekits_debugger_count() == 0);
        Nuv_ScreenClose();
        return 0;
    }));
}

// Frames presented on the blitter while the game switches between window
// and full screen, a cover moves over the window and the scale key is hit.
TEST(BeScreen, SwitchesWhilePresentingOnTheBlitter) {
    ExpectPlayed(Play(
        [] {
            Nuv_ScreenSetMaxFPS(500);
            GAME_CHECK(Nuv_ScreenCreate("busy", 320, 240, 8));
            Nuv_ScreenShow(true);
            SetTestPalette();
            std::atomic<bool> done{false};
            std::thread user([&] {
                const int32_t cover = bekits_open_cover(0, 0, 99, 99, kBlue);
                for (int32_t i = 0; !done; ++i) {
                    bekits_move_cover(cover, (i * 37) % 700, (i * 23) % 500);
                    if (i % 8 == 0)
                        Tap(0x3a);
                }
                bekits_close_cover(cover);
            });
            for (int32_t frame = 0; frame < 120; ++frame) {
                Fill(uint8_t(1 + frame % 3));
                Nuv_ScreenFlip();
                if (frame % 20 == 19)
                    Nuv_ScreenSetFullscreen(!Nuv_ScreenIsFullscreen());
            }
            done = true;
            user.join();
            Nuv_ScreenClose();
            return 0;
        },
        16));
}

// Screenshots taken while the blitter presents frame after frame show the
// window whole in one frame's colour: the read-back and the blitter's
// writes never meet.
TEST(BeScreen, ShotsWhileTheGamePlaysShowWholeFrames) {
    ExpectPlayed(Play([] {
        GAME_CHECK(Nuv_ScreenCreate("shots", 320, 200, 8));
        Nuv_ScreenSetScale(2);
        Nuv_ScreenShow(true);
        SetTestPalette();
        GAME_CHECK(WaitFor(Connected));
        std::atomic<bool> done{false};
        std::atomic<int32_t> shots{0}, torn{0};
        std::thread user([&] {
            const std::string png = GameRoot().path() + "/shot.png";
            for (; !done; ++shots) {
                int32_t w = 0, h = 0;
                std::vector<uint32_t> screen(size_t(bekits_read_screen(nullptr, 0, &w, &h)));
                bekits_read_screen(screen.data(), int32_t(screen.size()), &w, &h);
                const uint32_t first = screen[size_t(kTop) * size_t(w) + kLeft];
                for (int32_t y = kTop; y < kTop + 400; ++y)
                    for (int32_t x = kLeft; x < kLeft + 640; ++x)
                        if (screen[size_t(y) * size_t(w) + size_t(x)] != first) {
                            ++torn;
                            y = kTop + 400;
                            break;
                        }
                if (!bekits_write_png(png.c_str()))
                    ++torn;
            }
        });
        for (int32_t frame = 0; frame < 60 || shots < 10; ++frame) {
            Fill(uint8_t(1 + frame % 2));
            Nuv_ScreenFlip();
        }
        done = true;
        user.join();
        GAME_CHECK(torn == 0);
        Nuv_ScreenClose();
        return 0;
    }));
}

// A game that ends its main thread with its screen open, by returning or
// through Nuv_ThreadExit, has it closed for it, so that the screen's
// threads let the application quit.
TEST(BeScreen, GameThatEndsWithItsScreenOpenEnds) {
    for (bool exits : {false, true}) {
        SCOPED_TRACE(exits);
        ExpectPlayed(Play([exits] {
            GAME_CHECK(Nuv_ScreenCreate("left open", 160, 100, 8));
            Nuv_ScreenShow(true);
            if (exits)
                Nuv_ThreadExit(5);
            return 0;
        }));
    }
}

// While the player hits keypad + (whose whole-window presentation runs on
// "MouseThread"), the game marks rectangles without the blitter, or with it
// sets colours, with an update or (the blitter converting with them)
// without one; or, while the player types, the key hook sets colours as
// the game lets go of the back buffer for the blitter.
enum class Race { kRectangles, kColoursUpdated, kColours, kHookColours };

void OnKeySetsColours(int32_t, int32_t, int32_t, int32_t, int32_t) {
    SetTestPalette();
}

TEST(BeScreen, GameRacesTheScaleKey) {
    const struct {
        bool blitter;
        Race race;
    } cases[] = {{false, Race::kRectangles},
                 {true, Race::kColoursUpdated},
                 {true, Race::kColours},
                 {true, Race::kHookColours}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blitter " << c.blitter << " race " << int(c.race));
        ExpectPlayed(Play([c] {
            Nuv_ScreenSetMultithreaded(c.blitter);
            // No cap: the game never sleeps in its flips.
            Nuv_ScreenSetMaxFPS(0);
            const bool hook = c.race == Race::kHookColours;
            Nuv_HookSetEventKey(hook ? OnKeySetsColours : OnKey);
            GAME_CHECK(Nuv_ScreenCreate("race", 320, 240, 8));
            // At scale 2 the conversion is plain C, whose reads of the
            // colour tables the thread checker sees (keypad + gives the
            // other cases both scales).
            if (hook)
                Nuv_ScreenSetScale(2);
            Nuv_ScreenShow(true);
            SetTestPalette();
            std::atomic<bool> done{false};
            std::thread user([&] {
                // Space for the hook, keypad + for the scale key.
                for (int i = 0; i < 40; ++i)
                    Tap(hook ? 0x5e : 0x3a);
                done = true;
            });
            for (int32_t frame = 0; !done; ++frame) {
                switch (c.race) {
                case Race::kRectangles:
                    for (int32_t i = 0; i < 5; ++i)
                        Mark(i * 20, i * 10, i * 20 + 30, i * 10 + 30);
                    break;
                case Race::kColoursUpdated: {
                    // Colours presented at once, no flips: in the game's
                    // drawing time, up to 0.2 ms, the scale key may take the
                    // back buffer the last presentation gave back.
                    const auto until = std::chrono::steady_clock::now() +
                                       std::chrono::microseconds(5 * (frame % 40));
                    while (std::chrono::steady_clock::now() < until) {
                    }
                    SetTestPalette(1);
                    continue;
                }
                case Race::kColours:
                    Mark(-1, 0, 0, 0);
                    break;
                case Race::kHookColours: {
                    // The game draws for a while holding the back buffer.
                    Nuv_BackBufferDesc bb;
                    Nuv_ScreenGetBackBuffer(&bb);
                    const auto until =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
                    while (std::chrono::steady_clock::now() < until) {
                    }
                    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
                    Nuv_ScreenReleaseBackBuffer();
                    break;
                }
                }
                Nuv_ScreenFlip();
                if (c.race == Race::kColours)
                    SetTestPalette();
            }
            user.join();
            Nuv_ScreenClose();
            return 0;
        }));
    }
}

// A game handing in a new back buffer after each flip, while the blitter
// may still be converting the old one at twice its size.
TEST(BeScreen, NewBackBufferWhileTheBlitterConverts) {
    ExpectPlayed(Play([] {
        Nuv_ScreenSetMaxFPS(0);
        GAME_CHECK(Nuv_ScreenCreate("buffers", 320, 240, 8));
        Nuv_ScreenSetScale(2);
        Nuv_ScreenShow(true);
        SetTestPalette();
        // Converting from the start.
        GAME_CHECK(WaitFor([] {
            Fill(1);
            Nuv_ScreenFlip();
            return ReadBack().Count(kRed) > 0;
        }));
        for (int32_t frame = 0; frame < 200; ++frame) {
            Fill(uint8_t(1 + frame % 3));
            Nuv_ScreenFlip();
            void* fresh = std::malloc(320 * 240);
            GAME_CHECK(fresh);
            std::memset(fresh, 1 + frame % 3, 320 * 240);
            GAME_CHECK(Nuv_ScreenSetBackBuffer(fresh, 320));
        }
        Nuv_ScreenClose();
        return 0;
    }));
}

// A window on another workspace cannot be presented; the frame cap holds
// all the same, so a game does not race ahead while the player is away.
TEST(BeScreen, FrameCapHoldsOnAnotherWorkspace) {
    ExpectPlayed(Play([] {
        Nuv_ScreenSetMaxFPS(50);
        GAME_CHECK(Nuv_ScreenCreate("away", 160, 100, 8));
        Nuv_ScreenShow(true);
        bekits_switch_workspace(1);
        const auto start = std::chrono::steady_clock::now();
        // Each flip waits for the previous frame's pacing: 20 frames of
        // 20 ms take about 19 of them (the pacer's clock counts whole
        // milliseconds), and without pacing well under one.
        for (int i = 0; i < 20; ++i) {
            Mark(0, 0, 9, 9);
            Nuv_ScreenFlip();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        bekits_switch_workspace(0);
        GAME_CHECK(took >= std::chrono::milliseconds(15 * 20));
        Nuv_ScreenClose();
        return 0;
    }));
}

} // namespace
