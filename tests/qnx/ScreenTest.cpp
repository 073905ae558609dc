// The QNX screen on the Photon layer: window, input, presentation through
// the palette image and the overlay, full screen and the quit path. Each
// game runs under Nuv_Main in a child and prints what it saw.

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <photon/Control.h>
#include <photon/ScreenControl.h>
#include <photon/Window.h>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "QnxGame.h"
#include "support/FailingAlloc.h"
#include "core/Process.h"

using qnx_test::RunGame;

namespace {

constexpr int kDesktopW = 1024, kDesktopH = 768;
constexpr uint32_t kChroma = 0xFF00FF;

// The picture every game draws: index (x + 3y) & 255 through a palette
// whose colours survive 5-6-5 unchanged, so both paths compare exactly.
uint32_t PaletteColour(int i) {
    uint32_t r = (i * 8) & 0xF8, g = (255 - i) & 0xFC, b = (i * 56) & 0xF8;
    r |= r >> 5;
    g |= g >> 6;
    b |= b >> 5;
    return r << 16 | g << 8 | b;
}
int IndexAt(int x, int y, int shift = 0) {
    return (x + 3 * y + shift) & 255;
}

// The init and cleanup hooks' default lines would come between the lines
// the games print. Every flip presents: on a loaded machine a late frame
// would make the pacer skip the next one, whose pixels a game checks.
void SetUpGame() {
    Nuv_HookSetEventInit(nullptr);
    Nuv_HookSetEventCleanup(nullptr);
    Nuv_ScreenSkipEnable(false);
}

void SetPalette() {
    Nuv_ColorEntry colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t c = PaletteColour(i);
        colours[i] = {int32_t(c >> 16), int32_t(c >> 8 & 255), int32_t(c & 255)};
    }
    Nuv_ScreenSetColorList(colours, 0, 256, 0);
}

void DrawPicture(int shift = 0) {
    Nuv_BackBufferDesc bb;
    if (!Nuv_ScreenGetBackBuffer(&bb))
        return;
    for (int y = 0; y < bb.height; ++y)
        for (int x = 0; x < bb.width; ++x)
            bb.buffer[y * bb.pitch + x] = uint8_t(IndexAt(x, y, shift));
    Nuv_ScreenReleaseBackBuffer();
}

std::vector<uint32_t> Screen() {
    std::vector<uint32_t> pixels(kDesktopW * kDesktopH);
    PhCtlReadScreen(pixels.data(), kDesktopW, kDesktopH);
    return pixels;
}

struct Area {
    int x, y, w, h;
};
Area Window() {
    Area a{};
    PhCtlWindowArea(&a.x, &a.y, &a.w, &a.h);
    return a;
}

constexpr int kOldPicture = -1;

// What a colour looks like on the desktop, which runs at any depth.
uint32_t Shown(uint32_t colour) {
    static std::map<uint32_t, uint32_t> shown;
    auto it = shown.find(colour);
    if (it == shown.end())
        it = shown.emplace(colour, PhCtlShownColour(colour)).first;
    return it->second;
}

// Checks the window's picture: back-buffer pixel (x, y) at scale s shows
// the picture (shifted by `shift`) inside the marked rectangle, and outside
// it the unshifted picture (outside kOldPicture) or that colour. Prints "ok"
// or the first difference.
void CheckPicture(const Area& at, int s, int w, int h, const Nuv_RectStruct& marked,
                  int64_t outside, int shift = 0) {
    std::vector<uint32_t> screen = Screen();
    for (int y = 0; y < h * s; ++y)
        for (int x = 0; x < w * s; ++x) {
            int bx = x / s, by = y / s;
            bool in =
                bx >= marked.left && bx < marked.right && by >= marked.top && by < marked.bottom;
            uint32_t want = in                       ? PaletteColour(IndexAt(bx, by, shift))
                            : outside == kOldPicture ? PaletteColour(IndexAt(bx, by))
                                                     : uint32_t(outside);
            int sx = at.x + x, sy = at.y + y;
            if (sx < 0 || sy < 0 || sx >= kDesktopW || sy >= kDesktopH)
                continue;
            uint32_t got = screen[sy * kDesktopW + sx];
            if (got != Shown(want)) {
                std::printf("at %d,%d: %06x, not %06x\n", x, y, got, want);
                return;
            }
        }
    std::printf("ok\n");
}

int scaleCase = 1; // the scale a picture game uses
bool withOverlay = true;
bool scaleBeforeShow = false;

// Presents the whole picture at the case's scale, then a changed picture
// with only (8, 4)-(40, 30) marked: only that rectangle changes on screen.
int PictureGame(int, char**) {
    SetUpGame();
    PhCtlOfferRgb565(withOverlay);
    Nuv_ScreenCreate("pictures", 64, 48, 8);
    if (scaleBeforeShow)
        Nuv_ScreenSetScale(scaleCase);
    Nuv_ScreenShow(true);
    SetPalette();
    if (scaleCase > 0 && !scaleBeforeShow)
        Nuv_ScreenSetScale(scaleCase);
    else
        PhCtlKey(0xF08D, 0xF08D, Pk_KF_Cap_Valid | Pk_KF_Key_Down); // full screen
    PhCtlSync();
    // Past the re-activation that follows a scale change, which marks the
    // whole screen at the next flip.
    Nuv_TimeSleepMS(110);
    DrawPicture();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    DrawPicture(1);
    Nuv_RectStruct marked = {8, 4, 40, 30};
    Nuv_ScreenAddModifiedRect(marked.left, marked.top, marked.right, marked.bottom);
    Nuv_ScreenFlip();
    const int s = Nuv_ScreenLoadScale();
    Area at = Window();
    if (scaleCase == 0) { // the picture is centred in the full-screen window
        at.x += (at.w - 64 * s) / 2;
        at.y += (at.h - 48 * s) / 2;
    }
    std::printf("scale %d full %d overlay %d: ", s, Nuv_ScreenIsFullscreen(), Nuv_Screen->overlay);
    CheckPicture(at, s, 64, 48, marked, kOldPicture, 1);
    return 0;
}

struct PictureCase {
    bool overlay;
    int scale;
    const char* expected;
    bool scaleFirst = false; // the scale is set before the window is shown
};

TEST(QnxPresent, MarkedRectanglesReachTheComposedScreen) {
    const PictureCase cases[] = {
        {false, 1, "scale 1 full 0 overlay 0: ok\n"},
        {false, 2, "scale 2 full 0 overlay 0: ok\n"},
        {false, 3, "scale 2 full 0 overlay 0: ok\n"}, // no more than 2 without the overlay
        {false, 2, "scale 2 full 0 overlay 0: ok\n", true},
        {true, 1, "scale 1 full 0 overlay 1: ok\n"},
        {true, 2, "scale 2 full 0 overlay 1: ok\n"},
        {true, 3, "scale 3 full 0 overlay 1: ok\n"},
        {true, 0, "scale 16 full 1 overlay 1: ok\n"}, // 1024 / 64
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.scale);
        withOverlay = c.overlay;
        scaleCase = c.scale;
        scaleBeforeShow = c.scaleFirst;
        auto child = RunGame(PictureGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_NE(child.out.find(c.expected), std::string::npos) << child.out;
    }
}

// The address space as it is now plus 1 GiB (the sanitizers' reservations
// are already counted), so that a window of a nonsensical size fails at once
// instead of filling the machine.
void CapAddressSpace() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1)
            break;
    std::fclose(status);
    const rlim_t cap = rlim_t(kb) * 1024 + (rlim_t(1) << 30);
    const rlimit limit = {cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}

int badScale = 0;

// A scale below 0, or one the desktop cannot hold, leaves the window and the
// scale as they were; without the overlay a large one gives 2.
int BadScaleGame(int, char**) {
    CapAddressSpace();
    SetUpGame();
    PhCtlOfferRgb565(withOverlay);
    Nuv_ScreenCreate("scales", 320, 200, 8);
    Nuv_ScreenShow(true);
    SetPalette();
    Nuv_ScreenSetScale(badScale);
    DrawPicture();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    const Area at = Window();
    std::printf("scale %d d_scale %d window %dx%d\n", Nuv_ScreenGetScale(), Nuv_ScreenLoadScale(),
                at.w, at.h);
    return 0;
}

TEST(QnxWindow, ScalesOutsideTheRangeAreIgnored) {
    const struct {
        bool overlay;
        int scale;
        const char* expected;
    } cases[] = {
        {false, -1, "scale 1 d_scale 1 window 320x200\n"},
        {false, 100, "scale 2 d_scale 2 window 640x400\n"},
        {true, -1, "scale 1 d_scale 1 window 320x200\n"},
        {true, 4, "scale 1 d_scale 1 window 320x200\n"}, // 1023 / 320 is 3
        {true, 100, "scale 1 d_scale 1 window 320x200\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        withOverlay = c.overlay;
        badScale = c.scale;
        auto child = RunGame(BadScaleGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
        EXPECT_NE(child.out.find(c.expected), std::string::npos) << child.out;
    }
}

int ModeGame(int, char**) {
    SetUpGame();
    Nuv_ScreenCreate("modes", 640, 480, 8);
    std::printf("mode %d pos %d,%d cursor %d\n", Nuv_Screen->mode, Nuv_Screen->posx,
                Nuv_Screen->posy, Nuv_Screen->cursor);
    Area at = Window();
    std::printf("window %d,%d %dx%d\n", at.x, at.y, at.w, at.h);
    Nuv_ScreenClose();
    Nuv_ScreenCreate("modes", 1280, 1024, 8);
    std::printf("mode %d\n", Nuv_Screen->mode);
    Nuv_ScreenCreate("again", 64, 48, 8);
    std::printf("not reached\n");
    return 3;
}

TEST(QnxWindow, ModeCentringAndASecondScreen) {
    auto child = RunGame(ModeGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 1); // the second create ends the process as a failure
    // Unrealized windows are not in the area report: the first line only.
    EXPECT_EQ(child.out, "mode 1 pos 40,40 cursor 1\nwindow 0,0 0x0\nmode 0\n"
                         "ACK! Nuv_Screen already exists!\n");
}

std::string events;
void OnKey(int32_t x, int32_t y, int32_t key, int32_t pressed, int32_t) {
    events += "key " + std::to_string(key) + " " + std::to_string(pressed) + " at " +
              std::to_string(x) + "," + std::to_string(y) + "\n";
}
void OnButton(int32_t x, int32_t y, int32_t button, int32_t pressed) {
    events += "button " + std::to_string(button) + " " + std::to_string(pressed) + " at " +
              std::to_string(x) + "," + std::to_string(y) + "\n";
}
void OnMove(int32_t x, int32_t y) {
    events += "move " + std::to_string(x) + "," + std::to_string(y) + "\n";
}
void OnRedraw(Nuv_RectStruct* r) {
    events += "redraw " + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
              std::to_string(r->right) + "," + std::to_string(r->bottom) + "\n";
}
void IgnoreKey(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void Key(unsigned long cap, bool down, bool repeat = false) {
    PhCtlKey(cap, cap,
             Pk_KF_Cap_Valid | (down ? Pk_KF_Key_Down : 0) | (repeat ? Pk_KF_Key_Repeat : 0));
}
// Hooks run on the Photon thread; the game reads what they wrote once the
// queue has been served.
void Flush() {
    PhCtlSync();
    std::printf("%s", events.c_str());
    events.clear();
}

int InputGame(int, char**) {
    SetUpGame();
    PhCtlOfferRgb565(withOverlay);
    Nuv_HookSetEventKey(OnKey);
    Nuv_HookSetEventMouseButton(OnButton);
    Nuv_HookSetEventMouseMove(OnMove);
    Nuv_HookSetEventRedraw(OnRedraw);
    Nuv_ScreenCreate("input", 320, 240, 8);
    Nuv_ScreenShow(true);
    // A held key: one down, repeats dropped, one up; a key cap not valid
    // is not a key.
    Key('a', true);
    Key('a', true, true);
    Key('a', true, true);
    Key('a', false);
    PhCtlKey('b', 'b', Pk_KF_Key_Down);
    Key(0xF00D, true); // Return
    Flush();
    // Keypad +: cycles the scale; keypad Enter toggles full screen only with
    // the overlay.
    for (int i = 0; i < 4; ++i) {
        Key(0xF0AB, true);
        Key(0xF0AB, false);
        PhCtlSync();
        std::printf("scale %d ", Nuv_ScreenGetScale());
    }
    std::printf("\n");
    Key(0xF08D, true);
    Flush();
    std::printf("full %d\n", Nuv_ScreenIsFullscreen());
    Key(0xF0AB, true); // nothing in full screen
    Key(0xF08D, false);
    Key(0xF08D, true);
    Flush();
    std::printf("full %d scale %d\n", Nuv_ScreenIsFullscreen(), Nuv_ScreenGetScale());
    // A click at window pixel (101, 51) at scale 2.
    Nuv_ScreenSetScale(2);
    Area at = Window();
    PhCtlPointerMove(at.x + 101, at.y + 51);
    PhCtlButton(Ph_BUTTON_SELECT, 1);
    PhCtlButton(Ph_BUTTON_SELECT, 0);
    PhCtlButton(Ph_BUTTON_MENU, 1);
    Flush();
    int32_t mx, my;
    Nuv_ScreenGetCursorPos(&mx, &my);
    std::printf("cursor %d,%d\n", mx, my);
    // Exposes reach the redraw hook as Photon gives them.
    PhRect_t damage[2] = {{{10, 10}, {19, 19}}, {{0, 5}, {3, 7}}};
    PhCtlExpose(damage, 2);
    Flush();
    return 0;
}

TEST(QnxInput, KeysPointerAndExposeWithTheOverlay) {
    withOverlay = true;
    auto child = RunGame(InputGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_EQ(child.out, "key 97 1 at 0,0\nkey 97 0 at 0,0\nkey 10 1 at 0,0\n"
                         "scale 2 scale 3 scale 1 scale 2 \n"
                         "key 0 1 at 0,0\nkey 0 0 at 0,0\nkey 0 1 at 0,0\nkey 0 0 at 0,0\n"
                         "key 0 1 at 0,0\nkey 0 0 at 0,0\nkey 0 1 at 0,0\nkey 0 0 at 0,0\n"
                         "key 61581 1 at 0,0\nfull 1\n"
                         "key 0 1 at 0,0\nkey 61581 0 at 0,0\nkey 61581 1 at 0,0\n"
                         "full 0 scale 2\n"
                         "move 50,25\nbutton 0 1 at 50,25\nbutton 0 0 at 50,25\n"
                         "button 1 1 at 50,25\ncursor 50,25\n"
                         "redraw 10,10,19,19\nredraw 0,5,3,7\n");
}

TEST(QnxInput, WithoutTheOverlayKeypadPlusStopsAtTwoAndEnterOnlyReports) {
    withOverlay = false;
    auto child = RunGame(InputGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_NE(child.out.find("scale 2 scale 1 scale 2 scale 1 \n"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("key 61581 1 at 0,0\nfull 0\n"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("move 50,25\nbutton 0 1 at 50,25\n"), std::string::npos) << child.out;
}

int pictureW = 320, pictureH = 200;

// In full screen the picture is centred on the desktop: the pointer over a
// picture pixel reports that pixel, motion and buttons alike, and outside
// the picture it is held at the picture's edge.
int FullScreenPointerGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventMouseButton(OnButton);
    Nuv_HookSetEventMouseMove(OnMove);
    Nuv_HookSetEventKey(IgnoreKey);
    Nuv_ScreenCreate("pointer", pictureW, pictureH, 8);
    Nuv_ScreenShow(true);
    Key(0xF08D, true);
    PhCtlSync();
    const int s = Nuv_ScreenLoadScale();
    const int left = (kDesktopW - pictureW * s) / 2, top = (kDesktopH - pictureH * s) / 2;
    std::printf("full %d scale %d at %d,%d\n", Nuv_ScreenIsFullscreen(), s, left, top);
    const struct {
        int x, y;
    } pixels[] = {{10, 10}, {pictureW - 10, pictureH - 10}, {pictureW - 1, pictureH - 1}};
    for (const auto& p : pixels) {
        PhCtlPointerMove(left + p.x * s + s / 2, top + p.y * s + s / 2);
        PhCtlButton(Ph_BUTTON_SELECT, 1);
        PhCtlButton(Ph_BUTTON_SELECT, 0);
    }
    PhCtlPointerMove(0, 0);
    PhCtlPointerMove(kDesktopW - 1, kDesktopH - 1);
    PhCtlButton(Ph_BUTTON_SELECT, 1);
    Flush();
    return 0;
}

TEST(QnxInput, FullScreenPointerInPicturePixels) {
    withOverlay = true;
    const struct {
        int w, h;
        const char* expected;
    } cases[] = {
        {320, 200,
         "full 1 scale 3 at 32,84\n"
         "move 10,10\nbutton 0 1 at 10,10\nbutton 0 0 at 10,10\n"
         "move 310,190\nbutton 0 1 at 310,190\nbutton 0 0 at 310,190\n"
         "move 319,199\nbutton 0 1 at 319,199\nbutton 0 0 at 319,199\n"
         "move 0,0\nmove 319,199\nbutton 0 1 at 319,199\n"},
        {200, 150,
         "full 1 scale 5 at 12,9\n"
         "move 10,10\nbutton 0 1 at 10,10\nbutton 0 0 at 10,10\n"
         "move 190,140\nbutton 0 1 at 190,140\nbutton 0 0 at 190,140\n"
         "move 199,149\nbutton 0 1 at 199,149\nbutton 0 0 at 199,149\n"
         "move 0,0\nmove 199,149\nbutton 0 1 at 199,149\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        pictureW = c.w;
        pictureH = c.h;
        auto child = RunGame(FullScreenPointerGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
        EXPECT_EQ(child.out, c.expected);
    }
}

// Read on the game's thread, which takes the Photon library for it.
long Resource(long type) {
    long value = 0;
    PtEnter(0);
    PtGetResource(static_cast<PtWidget_t*>(Nuv_Screen->backend), type, &value, nullptr);
    PtLeave(0);
    return value;
}

// Sets the cursor from a hook, on the Photon thread.
void WarpFromHook(int32_t, int32_t, int32_t key, int32_t pressed, int32_t) {
    if (key == 'w' && pressed)
        Nuv_ScreenSetCursorPos(5, 6);
}

int ResourceGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventMouseMove(OnMove);
    Nuv_HookSetEventKey(WarpFromHook);
    Nuv_ScreenCreate("first title", 64, 48, 8);
    std::printf("flags %lx %lx %lx cursor %lx %lx other %ld title %s\n",
                Resource(Pt_ARG_WINDOW_MANAGED_FLAGS), Resource(Pt_ARG_WINDOW_NOTIFY_FLAGS),
                Resource(Pt_ARG_WINDOW_RENDER_FLAGS), Resource(Pt_ARG_CURSOR_TYPE),
                Resource(Pt_ARG_CURSOR_COLOR), Resource(PT_RES_2002),
                reinterpret_cast<const char*>(Resource(Pt_ARG_WINDOW_TITLE)));
    Nuv_ScreenShow(true);
    Nuv_ScreenSetTitle("second title");
    std::printf("title %s\n", reinterpret_cast<const char*>(Resource(Pt_ARG_WINDOW_TITLE)));
    const int hidden = Nuv_ScreenShowCursor(false);
    std::printf("cursor shown %d %d ", hidden, PhCtlCursorShown());
    const int shown = Nuv_ScreenShowCursor(true);
    std::printf("%d %d\n", shown, PhCtlCursorShown());
    Key(0xF08D, true); // full screen clears the render flags and hides the cursor
    PhCtlSync();
    std::printf("full: render %lx cursor %d\n", Resource(Pt_ARG_WINDOW_RENDER_FLAGS),
                PhCtlCursorShown());
    Key(0xF08D, true);
    PhCtlSync();
    std::printf("window: render %lx cursor %d\n", Resource(Pt_ARG_WINDOW_RENDER_FLAGS),
                PhCtlCursorShown());
    // The pointer goes to window pixel (x, y), unscaled, from either thread.
    Nuv_ScreenSetScale(2);
    Nuv_ScreenSetCursorPos(7, 8);
    PhCtlWmEvent(8, 3);
    PhCtlWmEvent(8, 4); // not reported
    PhCtlWmEvent(2, 0);
    PhCtlWmEvent(10, 0); // the palette again
    PhCtlWmEvent(5, 0);
    Key('w', true);
    PhCtlSync(); // the hook's warp queues its motion behind this
    Flush();
    return 0;
}

TEST(QnxWindow, ResourcesTitleCursorAndWarp) {
    auto child = RunGame(ResourceGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    // The render flags are the window's defaults (0xcf: border, resize
    // handles, title bar, menu, minimize, maximize) with the game's 0x2220
    // set, then 0x22b0 cleared and set again.
    EXPECT_EQ(child.out, "flags 0 b45 22ef cursor e90a ffffff other -1 title first title\n"
                         "title second title\ncursor shown 0 0 1 1\n"
                         "full: render 4f cursor 0\nwindow: render 22ff cursor 1\n"
                         "calling set cursor pos\nreturned from set cursor pos\n"
                         "wm event 3\nunkwon wm\nmove 3,4\nmove 2,3\n");
}

// Mouse-look: the move hook puts the pointer back in the middle of the
// window each time. The warp's own motion is seen once; a warp to where the
// pointer already is moves nothing and reports nothing.
int recentred = 0;
void Recentre(int32_t, int32_t) {
    ++recentred;
    Nuv_ScreenSetCursorPos(32, 24);
}

int MouseLookGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventMouseMove(Recentre);
    Nuv_ScreenCreate("look", 64, 48, 8);
    Nuv_ScreenShow(true);
    Area at = Window();
    PhCtlPointerMove(at.x + 40, at.y + 30);
    for (int i = 0; i < 20; ++i)
        PhCtlSync();
    std::printf("moves %d\n", recentred);
    return 0;
}

TEST(QnxInput, AWarpToWhereThePointerIsReportsNoMotion) {
    auto child = RunGame(MouseLookGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "moves 2\n") << child.err;
}

int FitGame(int, char**) {
    SetUpGame();
    Nuv_ScreenCreate("fit", 320, 240, 8);
    Nuv_ScreenShow(true);
    std::printf("%d ", Nuv_ScreenSetFullscreen(true));
    Area at = Window();
    std::printf("d_scale %d scale %d pos %d,%d window %d,%d %dx%d\n", Nuv_ScreenLoadScale(),
                Nuv_ScreenGetScale(), Nuv_Screen->posx, Nuv_Screen->posy, at.x, at.y, at.w, at.h);
    return 0;
}

TEST(QnxWindow, FittingTheDesktop) {
    withOverlay = true;
    auto child = RunGame(FitGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.out, "1 d_scale 3 scale 1 pos 32,24 window 32,24 960x720\n");
}

int FocusGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventKey(IgnoreKey);
    Nuv_ScreenCreate("focus", 64, 48, 8);
    Nuv_ScreenShow(true);
    SetPalette();
    DrawPicture();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    Area at = Window();
    Nuv_RectStruct all = {0, 0, 64, 48};
    CheckPicture(at, 1, 64, 48, all, kChroma);
    PhCtlWindowEvent(Ph_WM_FOCUS, Ph_WM_STATE_FOCUS_LOST, 0, 0);
    PhCtlSync();
    Nuv_RectStruct none = {0, 0, 0, 0};
    CheckPicture(at, 1, 64, 48, none, kChroma); // the window's own colour
    PhCtlWindowEvent(Ph_WM_FOCUS, 0, 0, 0);
    PhCtlSync();
    CheckPicture(at, 1, 64, 48, all, 0);
    // Moved by the game, the overlay follows at once.
    std::printf("moved %d\n", Nuv_ScreenSetPosition(200, 100));
    Nuv_ScreenFlip();
    CheckPicture(Window(), 1, 64, 48, all, 0);
    // Moved partly off the desktop, the overlay follows, clipped.
    Nuv_ScreenSetPosition(-5, 3);
    PhCtlWindowEvent(Ph_WM_MOVE, 0, -5, 3);
    PhCtlSync();
    int32_t x, y;
    Nuv_ScreenGetPosition(&x, &y);
    std::printf("position %d,%d\n", x, y);
    CheckPicture(Window(), 1, 64, 48, all, 0);
    // The full-screen window stays where it is.
    Key(0xF08D, true);
    PhCtlSync();
    std::printf("full %d moved %d ", Nuv_ScreenIsFullscreen(), Nuv_ScreenSetPosition(10, 10));
    const Area full = Window();
    std::printf("window %d,%d %dx%d\n", full.x, full.y, full.w, full.h);
    return 0;
}

TEST(QnxPresent, FocusLossHidesTheOverlayAndMovesFollowIt) {
    auto child = RunGame(FocusGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_EQ(child.out, "ok\nok\nok\nmoved 1\nok\nposition 65531,3\nok\n"
                         "full 1 moved 0 window 0,0 1024x768\n");
}

int quitCalls = 0;
void OnQuit() {
    std::printf("quit, screen %s\n", Nuv_Screen ? "set" : "null");
    if (++quitCalls == 2)
        Nuv_ExitProcess(4);
}

int QuitGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventQuit(OnQuit);
    Nuv_ScreenCreate("quit", 64, 48, 8);
    Nuv_ScreenShow(true);
    PhCtlWindowEvent(Ph_WM_CLOSE, 0, 0, 0);
    PhCtlSync();
    for (;;)
        Nuv_ScreenFlip();
}

int QuitWithoutHookGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventQuit(nullptr);
    Nuv_ScreenCreate("quit", 64, 48, 8);
    Nuv_ScreenShow(true);
    PhCtlWindowEvent(Ph_WM_CLOSE, 0, 0, 0);
    PhCtlSync();
    Nuv_ScreenFlip();
    std::printf("not reached\n");
    return 0;
}

TEST(QnxWindow, WindowManagerCloseReachesTheQuitHookWithNoScreenLeft) {
    auto child = RunGame(QuitGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 4);
    EXPECT_EQ(child.out, "quit, screen null\nquit, screen null\n");
    child = RunGame(QuitWithoutHookGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "");
}

void LeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    // The process ends through _exit, before the usual leak check.
    if (__lsan_do_recoverable_leak_check() != 0)
        std::printf("leaked\n");
#endif
}

int quitsSeen = 0;

// After the window manager's close and the quit hook, the game finds no
// screen: its calls do nothing and report failure. Its close then frees
// the record and the window, and a new screen works as the first did.
int CloseAfterQuitGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventQuit([] { ++quitsSeen; });
    Nuv_ScreenCreate("closed", 64, 48, 8);
    Nuv_ScreenShow(true);
    PhCtlWindowEvent(Ph_WM_CLOSE, 0, 0, 0);
    PhCtlSync();
    Nuv_ScreenFlip();
    Nuv_ScreenFlip();
    int32_t x = 7, y = 7;
    Nuv_BackBufferDesc bb;
    std::printf("quits %d screen %s\n", quitsSeen, Nuv_Screen ? "set" : "null");
    const int32_t warped = Nuv_ScreenSetCursorPos(1, 1);
    const bool position = Nuv_ScreenGetPosition(&x, &y);
    std::printf("warp %d position %d %d,%d full %d back buffer %d\n", warped, position, x, y,
                Nuv_ScreenSetFullscreen(true), Nuv_ScreenGetBackBuffer(&bb));
    Nuv_ScreenClose();
    int ax, ay, aw, ah;
    std::printf("window %d\n", PhCtlWindowArea(&ax, &ay, &aw, &ah));
    LeakCheck();
    Nuv_ScreenCreate("again", 64, 48, 8);
    Nuv_ScreenShow(true);
    Nuv_ScreenFlip();
    std::printf("quits %d screen %s\n", quitsSeen, Nuv_Screen ? "set" : "null");
    Nuv_ScreenClose();
    LeakCheck();
    return 0;
}

TEST(QnxWindow, CloseAfterTheWindowManagersCloseFreesEverything) {
    auto child = RunGame(CloseAfterQuitGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_EQ(child.out, "quits 2 screen null\nNuv_ScreenSetCursorPos: Unimplemented\n"
                         "warp -1 position 0 7,7 full 0 back buffer 0\nwindow -1\n"
                         "quits 2 screen set\n");
}

int RefusedGame(int, char**) {
    SetUpGame();
    PhCtlFailCall("PgConfigScalerChannel", 1);
    Nuv_ScreenCreate("refused", 64, 48, 8);
    Nuv_ScreenShow(true);
    std::printf("not reached\n");
    return 0;
}

int NoScalerGame(int, char**) {
    SetUpGame();
    PhCtlOfferScaler(0);
    Nuv_ScreenCreate("plain", 64, 48, 8);
    Nuv_ScreenShow(true);
    std::printf("overlay %d full %d\n", Nuv_Screen->overlay, Nuv_ScreenIsFullscreen());
    return 0;
}

TEST(QnxPresent, OverlaySetUpFailures) {
    auto child = RunGame(RefusedGame);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "Configure channel failed\n");
    EXPECT_EQ(child.out, "");
    withOverlay = false;
    child = RunGame(InputGame);
    EXPECT_EQ(child.out.rfind("COuldn't find RGB565\n", 0), 0u) << child.out;
    child = RunGame(NoScalerGame);
    EXPECT_EQ(child.out, "Couldn't create channel, numnuts\noverlay 0 full 0\n");
}

// The overlay's surface cannot be had: when the window is shown, or later
// at a scale change or the switch to full screen. The screen goes on on the
// plain path, outside full screen, and shows the game's picture.
int lostAt = 0; // 0: show, 1: scale change, 2: full screen

int LostSurfaceGame(int, char**) {
    SetUpGame();
    Nuv_HookSetEventKey(IgnoreKey);
    if (lostAt == 0)
        PhCtlFailCall("PdGetOffscreenContextPtr", 1);
    Nuv_ScreenCreate("surface", 64, 48, 8);
    Nuv_ScreenShow(true);
    SetPalette();
    PhCtlFailCall("PdGetOffscreenContextPtr", 1);
    if (lostAt == 1)
        Nuv_ScreenSetScale(3);
    if (lostAt == 2) {
        Key(0xF08D, true);
        PhCtlSync();
    }
    PhCtlFailCall("PdGetOffscreenContextPtr", 0);
    DrawPicture();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    const int s = Nuv_ScreenLoadScale();
    std::printf("overlay %d full %d cursor %d scale %d: ", Nuv_Screen->overlay,
                Nuv_ScreenIsFullscreen(), PhCtlCursorShown(), s);
    const Nuv_RectStruct all = {0, 0, 64, 48};
    CheckPicture(Window(), s, 64, 48, all, kOldPicture);
    Nuv_ScreenClose();
    LeakCheck();
    return 0;
}

TEST(QnxPresent, LostOverlaySurfaceFallsBackToThePlainPath) {
    const char* expected[] = {
        "Couldn't get the overlay surface\noverlay 0 full 0 cursor 1 scale 1: ok\n",
        "Couldn't get the overlay surface\noverlay 0 full 0 cursor 1 scale 2: ok\n",
        "Couldn't get the overlay surface\noverlay 0 full 0 cursor 1 scale 1: ok\n",
    };
    for (lostAt = 0; lostAt < 3; ++lostAt) {
        SCOPED_TRACE(lostAt);
        auto child = RunGame(LostSurfaceGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
        EXPECT_EQ(child.out, expected[lostAt]);
    }
}

const char* failingCall = "";

// A window whose callback or event handler cannot be added is no window: a
// line, no screen, and the next create works. A window that cannot be
// realized is not shown.
int FailingCallGame(int, char**) {
    SetUpGame();
    PhCtlFailCall(failingCall, 1);
    const bool created = Nuv_ScreenCreate("failing", 64, 48, 8);
    std::printf("created %d screen %s\n", created, Nuv_Screen ? "set" : "null");
    if (!created)
        std::printf("again %d\n", Nuv_ScreenCreate("again", 64, 48, 8));
    std::printf("shown %d\n", Nuv_ScreenShow(true));
    Nuv_ScreenClose();
    LeakCheck();
    return 0;
}

TEST(QnxWindow, FailedPhotonCallsAreReported) {
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"PtAddCallback", "PtAddCallback failed\nError createing photon window\n"
                          "created 0 screen null\nagain 1\nshown 1\n"},
        {"PtAddEventHandler", "PtAddEventHandler failed\nError createing photon window\n"
                              "created 0 screen null\nagain 1\nshown 1\n"},
        {"PtRealizeWidget", "created 1 screen set\nPtRealizeWidget failed\nshown 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        failingCall = c.call;
        auto child = RunGame(FailingCallGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.status, 0) << child.err;
        EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
        EXPECT_EQ(child.out, c.expected);
    }
}

// A colour list of one entry, the close that frees the whole screen (no
// leak left for the sanitizer build), and a new screen after it.
int ColourGame(int, char**) {
    SetUpGame();
    PhCtlOfferRgb565(0);
    for (int round = 0; round < 2; ++round) {
        Nuv_ScreenCreate("colours", 16, 8, 8);
        Nuv_ScreenShow(true);
        Nuv_BackBufferDesc bb;
        Nuv_ScreenGetBackBuffer(&bb);
        std::memset(bb.buffer, 16, size_t(bb.pitch) * bb.height);
        std::printf("again %d ", Nuv_ScreenGetBackBuffer(&bb));
        Nuv_ScreenReleaseBackBuffer();
        Nuv_ColorEntry entry = {255, 128, 8};
        Nuv_ScreenSetColorList(&entry, 16, 1, 1);
        Nuv_ColorEntry back[2];
        Nuv_ScreenGetColorList(back, 15, 2);
        Area at = Window();
        std::vector<uint32_t> screen = Screen();
        const uint32_t shown = screen[at.y * kDesktopW + at.x + 3];
        std::printf("%06x %04x %d,%d,%d %d,%d,%d screen %s\n", Nuv_Screen->pal32[16],
                    Nuv_Screen->pal16[16], back[0].red, back[0].green, back[0].blue, back[1].red,
                    back[1].green, back[1].blue,
                    shown == PhCtlShownColour(0xFF8008) ? "ff8008" : "other");
        Nuv_ScreenClose();
    }
    std::printf("screen %s\n", Nuv_Screen ? "set" : "null");
#if defined(__SANITIZE_ADDRESS__)
    // The process ends through _exit, before the usual leak check.
    if (__lsan_do_recoverable_leak_check() != 0)
        std::printf("leaked\n");
#endif
    return 0;
}

TEST(QnxPresent, ColourListCloseAndAgain) {
    auto child = RunGame(ColourGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.err.find("Sanitizer"), std::string::npos) << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    const std::string round = "COuldn't find RGB565\nagain 0 ff8008 fc01 0,0,0 255,128,8 "
                              "screen ff8008\n";
    EXPECT_EQ(child.out, round + round + "screen null\n") << child.err;
}

// The test runs at each desktop depth that NUV_PHOTON_DESKTOP asks for.
TEST(QnxPresent, TheDesktopHasTheDepthAsked) {
    auto child = RunGame([](int, char**) {
        const char* mode = std::getenv("NUV_PHOTON_DESKTOP");
        int w = 0, h = 0, depth = 32;
        if (mode)
            std::sscanf(mode, "%dx%dx%d", &w, &h, &depth);
        std::printf("%s\n", PhCtlDesktopDepth() == depth ? "same" : "other");
        return 0;
    });
    EXPECT_EQ(child.out, "same\n");
}

// The screen code's own allocations (the layer's C++ containers, which the
// runtime allocates for, are not the screen's to survive).
bool Ours(const Dl_info& caller) {
    static const Dl_info program = [] {
        Dl_info info = {};
        dladdr(reinterpret_cast<void*>(&Nuv_ScreenCreate), &info);
        return info;
    }();
    return caller.dli_fbase == program.dli_fbase;
}

long failAt = 0;

int FailingCreateGame(int, char**) {
    SetUpGame();
    PhCtlOfferRgb565(0);
    nuv_test::FailAllocation(failAt, Ours);
    const bool created = Nuv_ScreenCreate("short of memory", 64, 48, 8);
    const long counted = nuv_test::AllocationsSinceArmed();
    nuv_test::FailAllocation(0);
    std::printf("%s %ld\n", created ? "created" : Nuv_Screen ? "half" : "none", counted);
    if (created) {
        Nuv_ScreenShow(true);
        Nuv_BackBufferDesc bb;
        Nuv_ScreenGetBackBuffer(&bb);
        std::memset(bb.buffer, 1, size_t(bb.pitch) * bb.height);
        Nuv_ScreenReleaseBackBuffer();
        Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        Nuv_ScreenFlip();
    }
    return 0;
}

// Without the overlay, scale 2 draws through a display buffer: when it
// cannot be had the window keeps its scale, with a line, and still draws.
int NoBufferForScaleGame(int, char**) {
    SetUpGame();
    PhCtlOfferRgb565(0);
    Nuv_ScreenCreate("no buffer", 64, 48, 8);
    Nuv_ScreenShow(true);
    SetPalette();
    nuv_test::FailAllocation(1, Ours);
    Nuv_ScreenSetScale(2);
    nuv_test::FailAllocation(0);
    DrawPicture();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    const int s = Nuv_ScreenLoadScale();
    std::printf("scale %d d_scale %d: ", Nuv_ScreenGetScale(), s);
    const Nuv_RectStruct all = {0, 0, 64, 48};
    CheckPicture(Window(), s, 64, 48, all, kOldPicture);
    return 0;
}

TEST(QnxPresent, PlainScaleWithoutItsBufferKeepsTheOldScale) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    auto child = RunGame(NoBufferForScaleGame);
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, "COuldn't find RGB565\nNo memory for the picture at scale 2\n"
                         "scale 1 d_scale 1: ok\n");
}

// Whichever allocation of the creation fails, it gives a working screen or
// one line and false with no screen; never a crash.
TEST(QnxWindow, CreationSurvivesAnyFailedAllocation) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    failAt = 0;
    auto counted = RunGame(FailingCreateGame);
    ASSERT_EQ(counted.out.rfind("created ", 0), 0u) << counted.out;
    const long count = std::atol(counted.out.c_str() + 8);
    ASSERT_GE(count, 3);
    for (failAt = 1; failAt <= count; ++failAt) {
        SCOPED_TRACE(failAt);
        auto child = RunGame(FailingCreateGame);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        EXPECT_EQ(child.status, 0);
        EXPECT_TRUE(child.out.rfind("created", 0) == 0 ||
                    child.out.find("Nuv_ScreenCreate: Failed\nnone ") != std::string::npos)
            << child.out;
    }
}

} // namespace
