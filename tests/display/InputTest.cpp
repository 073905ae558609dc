// Input on the "IO_Thread": injected key, pointer and button events, expose
// and close requests, delivered to the hooks.

#include "display/DisplayTest.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "NuvLib/Keys.h"
#include "support/ChildProcess.h"

using namespace nuv_test;

namespace {

// Doubled to 128x96, the window still fits the 640x480 server.
constexpr int32_t kWidth = 64, kHeight = 48;

// The library's key codes, by X keysym, as the public header names them.
struct KeyRow {
    KeySym keysym;
    int32_t code;
};

// Builds 102 rows: 44 listed singly, 20 digits, 26 letters and 12 function keys.
// EveryKeyOfTheTable gives each a keycode, so the table's size is limited by the keycode range.
std::vector<KeyRow> KeyTable() {
    std::vector<KeyRow> rows = {
        {XK_space, NUV_KEY_SPACE},
        {XK_apostrophe, NUV_KEY_APOSTROPHE},
        {XK_comma, NUV_KEY_COMMA},
        {XK_minus, NUV_KEY_MINUS},
        {XK_period, NUV_KEY_PERIOD},
        {XK_slash, NUV_KEY_SLASH},
        {XK_semicolon, NUV_KEY_SEMICOLON},
        {XK_equal, NUV_KEY_EQUALS},
        {XK_bracketleft, NUV_KEY_LEFTBRACKET},
        {XK_backslash, NUV_KEY_BACKSLASH},
        {XK_bracketright, NUV_KEY_RIGHTBRACKET},
        {XK_grave, NUV_KEY_GRAVE},
        {XK_BackSpace, NUV_KEY_BACKSPACE},
        {XK_Tab, NUV_KEY_TAB},
        {XK_Return, NUV_KEY_RETURN},
        {XK_Escape, NUV_KEY_ESCAPE},
        {XK_Print, NUV_KEY_PRINT},
        {XK_Scroll_Lock, NUV_KEY_SCROLLLOCK},
        {XK_Pause, NUV_KEY_PAUSE},
        {XK_Insert, NUV_KEY_INSERT},
        {XK_Home, NUV_KEY_HOME},
        {XK_Prior, NUV_KEY_PAGEUP},
        {XK_Delete, NUV_KEY_DELETE},
        {XK_End, NUV_KEY_END},
        {XK_Next, NUV_KEY_PAGEDOWN},
        {XK_Num_Lock, NUV_KEY_NUMLOCK},
        {XK_KP_Divide, NUV_KEY_KP_DIVIDE},
        {XK_KP_Multiply, NUV_KEY_KP_MULTIPLY},
        {XK_KP_Subtract, NUV_KEY_KP_MINUS},
        {XK_Up, NUV_KEY_UP},
        {XK_Left, NUV_KEY_LEFT},
        {XK_Down, NUV_KEY_DOWN},
        {XK_Right, NUV_KEY_RIGHT},
        {XK_KP_Equal, NUV_KEY_KP_EQUALS},
        {XK_KP_Decimal, NUV_KEY_KP_PERIOD},
        {XK_Caps_Lock, NUV_KEY_CAPSLOCK},
        {XK_Shift_L, NUV_KEY_LSHIFT},
        {XK_Control_L, NUV_KEY_LCTRL},
        {XK_Meta_L, NUV_KEY_LMETA},
        {XK_Alt_L, NUV_KEY_LALT},
        {XK_Alt_R, NUV_KEY_RALT},
        {XK_Meta_R, NUV_KEY_RMETA},
        {XK_Control_R, NUV_KEY_RCTRL},
        {XK_Shift_R, NUV_KEY_RSHIFT},
    };
    // Each of these runs has consecutive codes.
    for (int i = 0; i < 10; i++) {
        rows.push_back({static_cast<KeySym>(XK_0 + i), NUV_KEY_0 + i});
        rows.push_back({static_cast<KeySym>(XK_KP_0 + i), NUV_KEY_KP_0 + i});
    }
    for (int i = 0; i < 26; i++) {
        rows.push_back({static_cast<KeySym>(XK_a + i), NUV_KEY_A + i});
    }
    for (int i = 0; i < 12; i++) {
        rows.push_back({static_cast<KeySym>(XK_F1 + i), NUV_KEY_F1 + i});
    }
    return rows;
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(server.display, nullptr); }
    void TearDown() override {
        if (Nuv_Screen) {
            Nuv_ScreenClose();
        }
    }
    // Creates and shows the screen with the recorder on the hooks.
    void Open(bool redraws = true) {
        HookRecorder::Get().Install(redraws);
        CreateScreen(kWidth, kHeight);
        ASSERT_TRUE(Nuv_ScreenShow(true));
        // The focus must reach the server before the first injected key.
        SyncLibrary();
    }
    void Key(KeySym keysym, bool press) { KeyCode(XKeysymToKeycode(d(), keysym), press); }
    void KeyCode(unsigned keycode, bool press) {
        XTestFakeKeyEvent(d(), keycode, press, CurrentTime);
        XFlush(d());
    }
    // Moves the pointer to window pixel (x, y).
    void PointerTo(int x, int y) {
        int rootX, rootY;
        OnRoot(d(), x, y, &rootX, &rootY);
        XTestFakeMotionEvent(d(), DefaultScreen(d()), rootX, rootY, CurrentTime);
        XFlush(d());
    }
    void Button(unsigned button, bool press) {
        XTestFakeButtonEvent(d(), button, press, CurrentTime);
        XFlush(d());
    }
    std::vector<HookCall> WaitFor(size_t n) { return HookRecorder::Get().WaitFor(n); }
    Display* d() { return server.display; }

    // A new server for each test, so key maps, lock states and key repeat settings do not carry
    // over.
    XvfbServer server{{"-screen", "0", "640x480x24"}};
};

TEST_F(InputTest, EveryKeyOfTheTable) {
    // Give each keysym a keycode of its own, before the library connects,
    // so that it is the key's unshifted symbol whatever the server's map.
    const std::vector<KeyRow> rows = KeyTable();
    // The 102 rows take keycodes 100 to 201, within the X limit of 255.
    const int first = 100;
    std::vector<KeySym> keysyms;
    for (const KeyRow& row : rows) {
        keysyms.push_back(row.keysym);
    }
    XChangeKeyboardMapping(d(), first, 1, keysyms.data(), static_cast<int>(keysyms.size()));
    // The new map must be in place on the server before Open connects the library.
    XSync(d(), False);
    Open();

    std::vector<HookCall> expected;
    for (size_t i = 0; i < rows.size(); i++) {
        KeyCode(first + i, true);
        KeyCode(first + i, false);
        // The arguments are x, y, code, pressed and modifiers. The position stays 0, 0 because no
        // pointer move is injected.
        expected.push_back({HookCall::Key, {0, 0, rows[i].code, 1, 0}});
        expected.push_back({HookCall::Key, {0, 0, rows[i].code, 0, 0}});
    }
    const std::vector<HookCall> calls = WaitFor(expected.size());
    // Fatal, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        // Each row made two calls, so call i belongs to row i / 2.
        EXPECT_EQ(calls[i], expected[i]) << "keysym " << std::hex << rows[i / 2].keysym;
    }
}

// The keycode of a physical key, by its XKB name ("KPDL", "RALT", "AE01");
// 0 when the keymap has no such key.
unsigned KeycodeNamed(Display* d, const char* name) {
    XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd);
    unsigned found = 0;
    if (xkb != nullptr && XkbGetNames(d, XkbKeyNamesMask, xkb) == Success) {
        for (int k = xkb->min_key_code; k <= xkb->max_key_code && found == 0; k++) {
            if (std::strncmp(xkb->names->keys[k].name, name, XkbKeyNameLength) == 0) {
                found = unsigned(k);
            }
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return found;
}

// On the server's own keymap the keypad's index-0 symbols are KP_Insert,
// KP_End and so on; the keys still deliver their digits, Num Lock or not.
TEST_F(InputTest, KeypadDigitsOnTheServersKeymap) {
    Open();
    std::vector<HookCall> expected;
    // The keypad's own keys: other keys may carry the same symbols.
    auto pressKeypad = [&] {
        for (int i = 0; i <= 10; i++) {
            const std::string name = i < 10 ? "KP" + std::to_string(i) : "KPDL";
            const unsigned keycode = KeycodeNamed(d(), name.c_str());
            ASSERT_NE(keycode, 0u) << name;
            const int32_t code = i < 10 ? 304 + i : 294;
            KeyCode(keycode, true);
            KeyCode(keycode, false);
            expected.push_back({HookCall::Key, {0, 0, code, 1, 0}});
            expected.push_back({HookCall::Key, {0, 0, code, 0, 0}});
        }
    };
    testing::internal::CaptureStdout();
    pressKeypad();
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    expected.push_back({HookCall::Key, {0, 0, 278, 1, 0}});
    expected.push_back({HookCall::Key, {0, 0, 278, 0, 0}});
    pressKeypad();
    EXPECT_EQ(WaitFor(expected.size()), expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    WaitFor(expected.size() + 2);
}

// The same physical keys on the keymaps a player may have: the keypad's
// decimal key (KP_Separator on German) and right Alt (AltGr on German and
// French) deliver the table's codes; the key left of 2 follows its
// unshifted symbol, which is '&' on French.
TEST_F(InputTest, PhysicalKeysOnOtherKeymaps) {
    if (std::system("command -v setxkbmap >/dev/null") != 0) {
        GTEST_SKIP() << "setxkbmap is missing: install the Debian package x11-xkb-utils";
    }
    struct Case {
        const char* layout;
        int32_t digitRow1;
        std::string out;
    } cases[] = {{"us", NUV_KEY_1, ""}, {"de", NUV_KEY_1, ""}, {"fr", '&', "unknown key 38\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string command = "setxkbmap -display " + server.name + " " + c.layout;
        ASSERT_EQ(std::system(command.c_str()), 0);
        Open();
        testing::internal::CaptureStdout();
        std::vector<HookCall> expected;
        for (const char* name : {"KPDL", "RALT", "AE01"}) {
            const unsigned keycode = KeycodeNamed(d(), name);
            ASSERT_NE(keycode, 0u) << name;
            KeyCode(keycode, true);
            KeyCode(keycode, false);
        }
        for (int32_t code : {int32_t(NUV_KEY_KP_PERIOD), int32_t(NUV_KEY_RALT), c.digitRow1}) {
            expected.push_back({HookCall::Key, {0, 0, code, 1, 0}});
            expected.push_back({HookCall::Key, {0, 0, code, 0, 0}});
        }
        EXPECT_EQ(WaitFor(expected.size()), expected);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.out + c.out);
        Nuv_ScreenClose();
    }
}

TEST_F(InputTest, ShiftDoesNotChangeTheCode) {
    Open();
    // Shift is held across both keys, yet the codes stay 97 and 49, those of "a" and "1", and the
    // modifiers argument stays 0.
    Key(XK_Shift_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_1, true);
    Key(XK_1, false);
    Key(XK_Shift_L, false);
    const std::vector<HookCall> expected = {
        {HookCall::Key, {0, 0, 321, 1, 0}}, {HookCall::Key, {0, 0, 97, 1, 0}},
        {HookCall::Key, {0, 0, 97, 0, 0}},  {HookCall::Key, {0, 0, 49, 1, 0}},
        {HookCall::Key, {0, 0, 49, 0, 0}},  {HookCall::Key, {0, 0, 321, 0, 0}}};
    EXPECT_EQ(WaitFor(expected.size()), expected);
}

TEST_F(InputTest, UnknownKeyDeliversItsKeysym) {
    Open();
    testing::internal::CaptureStdout();
    Key(XK_KP_Add, true);
    const std::vector<HookCall> calls = WaitFor(1);
    // Read once the hook call has arrived, so the library must print its line before it calls the
    // hook. The number in it is the keysym XK_KP_Add, 0xFFAB.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<HookCall> expected = {{HookCall::Key, {0, 0, NUV_KEY_LINUX_KP_PLUS, 1, 0}}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(out, "unknown key 65451\n");
}

TEST_F(InputTest, KeypadEnterTogglesTheScale) {
    // Without redraws, since the resize exposes the window and would add calls to the two
    // expected.
    Open(false);
    testing::internal::CaptureStdout();
    Key(XK_KP_Enter, true);
    Key(XK_KP_Enter, false);
    // The press toggles and the release does not, so one line is printed, while both still reach
    // the hook with the code for no key.
    const std::vector<HookCall> calls = WaitFor(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "toggle size\n");
    const std::vector<HookCall> expected = {{HookCall::Key, {0, 0, NUV_KEY_NONE, 1, 0}},
                                            {HookCall::Key, {0, 0, NUV_KEY_NONE, 0, 0}}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Nuv_Screen->scale, 2);
    EXPECT_EQ(Nuv_Screen->d_scale, 2);
    EXPECT_EQ(Nuv_Screen->d_width, kWidth * 2);
    // The input thread's resize must reach the server before another connection reads the window's
    // size.
    SyncLibrary();
    XWindowAttributes attributes;
    XGetWindowAttributes(d(), Backend()->window, &attributes);
    EXPECT_EQ(attributes.width, kWidth * 2);
    EXPECT_EQ(attributes.height, kHeight * 2);
}

TEST_F(InputTest, PointerInBackBufferPixels) {
    Open(false);
    Nuv_ScreenSetScale(2);
    SyncLibrary();
    // Drops whatever was recorded during set-up, so that the list starts with the move.
    HookRecorder::Get().Clear();
    // Halved and rounded down, window pixel (101, 51) is back-buffer pixel (50, 25).
    PointerTo(101, 51);
    Button(1, true);
    Button(1, false);
    Button(2, true); // the middle button is not delivered
    Button(2, false);
    Button(3, true);
    Button(3, false);
    // The last event marks the end of the list, and shows that key calls carry the latest pointer
    // position.
    Key(XK_b, true);
    const std::vector<HookCall> expected = {
        {HookCall::Move, {50, 25}},         {HookCall::Button, {50, 25, 0, 1}},
        {HookCall::Button, {50, 25, 0, 0}}, {HookCall::Button, {50, 25, 1, 1}},
        {HookCall::Button, {50, 25, 1, 0}}, {HookCall::Key, {50, 25, 98, 1, 0}}};
    EXPECT_EQ(WaitFor(expected.size()), expected);
    int32_t x, y;
    // Reads back-buffer pixels, unlike Nuv_ScreenSetCursorPos, which takes window pixels.
    Nuv_ScreenGetCursorPos(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);
}

TEST_F(InputTest, DragBeyondTheLeftEdgeGivesNegativeCoordinates) {
    Open(false);
    Nuv_ScreenSetScale(2);
    SyncLibrary();
    PointerTo(20, 20);
    Button(1, true);
    // Halving rounds toward zero: -7 becomes -3, where rounding down would give -4.
    PointerTo(-7, 20); // the press grabs the pointer for the window
    Button(1, false);
    const std::vector<HookCall> expected = {{HookCall::Move, {10, 10}},
                                            {HookCall::Button, {10, 10, 0, 1}},
                                            {HookCall::Move, {-3, 10}},
                                            {HookCall::Button, {-3, 10, 0, 0}}};
    EXPECT_EQ(WaitFor(expected.size()), expected);
}

TEST_F(InputTest, UnsetMouseHooksLeaveThePositionAlone) {
    // Done by hand instead of through Open, because two of the hooks must be gone before the
    // screen is created.
    HookRecorder::Get().Install(false);
    Nuv_HookSetEventMouseMove(nullptr);
    Nuv_HookSetEventMouseButton(nullptr);
    CreateScreen(kWidth, kHeight);
    ASSERT_TRUE(Nuv_ScreenShow(true));
    SyncLibrary();
    PointerTo(30, 30);
    Button(1, true);
    Button(1, false);
    // Handled after the mouse events, so its call shows what they left behind: position 0, 0
    // although the pointer is at (30, 30).
    Key(XK_d, true);
    const std::vector<HookCall> expected = {{HookCall::Key, {0, 0, 100, 1, 0}}};
    EXPECT_EQ(WaitFor(1), expected);
}

// The game's thread presents while the input thread resizes the window for
// the toggle key; both use the connection and the scale.
TEST_F(InputTest, ToggleWhileTheGameFlips) {
    // Flips run without pauses, so that as many as possible meet the resizes on the other thread.
    UnpacedFlips unpaced;
    Open(false);
    // An odd number, so the scale starts at 1 and ends at 2.
    const int toggles = 9;
    for (int i = 0; i < toggles; i++) {
        Key(XK_KP_Enter, true);
        Key(XK_KP_Enter, false);
    }
    // Keeps the lines of the toggles and flips out of the test log; the text itself is not
    // checked.
    testing::internal::CaptureStdout();
    HookRecorder& recorder = HookRecorder::Get();
    // Ends when all 18 calls have arrived. The frame limit stops the loop if the input thread
    // hangs.
    for (int frame = 0; frame < 5000 && recorder.Count() < 2 * toggles; frame++) {
        // Marking everything gives each flip real work with the scale and the connection.
        Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        Nuv_ScreenFlip();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.Count(), 2u * toggles);
    EXPECT_EQ(Nuv_Screen->scale, 2);
    EXPECT_EQ(Nuv_Screen->d_width, kWidth * 2);
}

TEST_F(InputTest, WarpMovesThePointerInWindowPixels) {
    Open();
    Nuv_ScreenSetScale(2);
    // At scale 2 the pointer must land on (30, 20) itself, not on (60, 40).
    Nuv_ScreenSetCursorPos(30, 20);
    SyncLibrary();
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    XQueryPointer(d(), Backend()->window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
}

// A hook may use the screen calls that need the connection its thread
// already holds; presenting, closing and creating from a hook are refused
// with a line, and the screen goes on for the game's thread.
TEST_F(InputTest, HooksMoveThePointerAndCannotFlip) {
    ChildResult child = RunInChild(
        [] {
            static std::atomic<int> handled{0};
            SetAllHooks(nullptr, nullptr, nullptr, nullptr);
            Nuv_HookSetEventKey([](int32_t, int32_t, int32_t, int32_t pressed, int32_t) {
                if (pressed) {
                    Nuv_ScreenSetCursorPos(30, 20);
                    Nuv_ScreenSetScale(2);
                    Nuv_ScreenFlip();
                    const Nuv_ColorEntry colour = {1, 2, 3};
                    Nuv_ScreenSetColorList(&colour, 0, 1, 1);
                    Nuv_ScreenClose();
                    handled = Nuv_ScreenCreate("Other", 8, 8, 8) ? 2 : 1;
                }
            });
            Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
            Nuv_ScreenShow(true);
            SyncLibrary();
            Display* d = XOpenDisplay(nullptr);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_a), True, CurrentTime);
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_a), False, CurrentTime);
            XSync(d, False);
            for (int i = 0; i < 500 && !handled; i++) {
                Nuv_TimeSleepMS(10);
            }
            SyncLibrary();
            Window root, childWindow;
            int rootX, rootY, x, y;
            unsigned mask;
            XQueryPointer(d, Backend()->window, &root, &childWindow, &rootX, &rootY, &x, &y, &mask);
            XWindowAttributes attributes;
            XGetWindowAttributes(d, Backend()->window, &attributes);
            XCloseDisplay(d);
            // The game's thread still presents.
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            Nuv_ScreenFlip();
            Nuv_ScreenClose();
            return handled == 1 && x == 30 && y == 20 && attributes.width == kWidth * 2 ? 0 : 1;
        },
        10000);
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.out;
    EXPECT_EQ(child.out, "d_depth=32\nNuv_ScreenFlip: refused in a hook\n"
                         "Nuv_ScreenSetColorList: refused in a hook\n"
                         "Nuv_ScreenClose: refused in a hook\n"
                         "Nuv_ScreenCreate: refused in a hook\n");
}

// The pixel of the library's window at (x, y), read through a connection
// of the caller's.
uint32_t WindowPixel(Display* d, int x, int y) {
    XImage* image = XGetImage(d, Backend()->window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0;
    }
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// A move hook marks the pointer's square while the game flips without
// marking anything: only those squares are presented, with no race between
// the hook's marks and the presentation.
TEST_F(InputTest, MarksFromAMoveHookArePresented) {
    ChildResult child = RunInChild(
        [] {
            static std::atomic<int> moves{0};
            SetAllHooks(nullptr, nullptr, nullptr, nullptr);
            Nuv_HookSetEventMouseMove([](int32_t x, int32_t y) {
                Nuv_ScreenAddModifiedRect(x - 1, y - 1, x + 2, y + 2);
                moves++;
            });
            Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
            const Nuv_ColorEntry colours[2] = {{0, 0, 0}, {255, 0, 0}};
            Nuv_ScreenSetColorList(colours, 0, 2, 0);
            Nuv_ScreenShow(true);
            Nuv_ScreenClear(0);
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            UnpacedFlips unpaced;
            Nuv_ScreenFlip();
            Nuv_ScreenClear(1);
            SyncLibrary();
            Display* d = XOpenDisplay(nullptr);
            int rootX, rootY;
            OnRoot(d, 0, 0, &rootX, &rootY);
            // Back and forth along row 10, flipping all the while.
            constexpr int kMoves = 400;
            for (int i = 0; i < kMoves; i++) {
                XTestFakeMotionEvent(d, DefaultScreen(d), rootX + 10 + i % 40, rootY + 10,
                                     CurrentTime);
                XFlush(d);
                Nuv_ScreenFlip();
            }
            XTestFakeMotionEvent(d, DefaultScreen(d), rootX + 30, rootY + 30, CurrentTime);
            XSync(d, False);
            for (int i = 0; i < 1000 && WindowPixel(d, 30, 30) != 0xFF0000; i++) {
                Nuv_ScreenFlip();
                Nuv_TimeSleepMS(2);
            }
            const bool marked = WindowPixel(d, 30, 30) == 0xFF0000 &&
                                WindowPixel(d, 10, 10) == 0xFF0000 &&
                                WindowPixel(d, 49, 10) == 0xFF0000;
            const bool unmarked = WindowPixel(d, 5, 40) == 0 && WindowPixel(d, 60, 10) == 0;
            XCloseDisplay(d);
            Nuv_ScreenClose();
            return marked && unmarked && moves > 0 ? 0 : 1;
        },
        20000);
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
}

TEST_F(InputTest, ExposeAsksForARedraw) {
    Open();
    Nuv_ScreenSetScale(2);
    SyncLibrary();
    // The last argument asks for an Expose event. The cleared square spans window pixels 10 to 15,
    // which halve to 5 and 7.
    XClearArea(d(), Backend()->window, 10, 10, 5, 5, True);
    XFlush(d());
    // The resize exposes the window first.
    const HookCall expected = {HookCall::Redraw, {5, 5, 7, 7}};
    // The number of redraws from the resize is not fixed, so this waits for the last call to match
    // instead of counting calls.
    const std::vector<HookCall> calls = HookRecorder::Get().WaitUntil(
        [&](const std::vector<HookCall>& c) { return !c.empty() && c.back() == expected; });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), expected);
}

TEST_F(InputTest, KeyRepeatIsOffWhileShown) {
    // Asks the server over the test's connection, so it sees the real state and not what the
    // library believes.
    auto repeat = [&] {
        XKeyboardState state;
        XGetKeyboardControl(d(), &state);
        return state.global_auto_repeat;
    };
    ASSERT_EQ(repeat(), AutoRepeatModeOn);
    Open();
    SyncLibrary();
    EXPECT_EQ(repeat(), AutoRepeatModeOff);
    // Closing must restore the setting on the server before it returns, as the query follows at
    // once.
    Nuv_ScreenClose();
    EXPECT_EQ(repeat(), AutoRepeatModeOn);
}

TEST_F(InputTest, KeyRepeatOffBeforeShowStaysOff) {
    // Turned off before the library looks, so closing must put back the state it found and not
    // simply switch repeat on.
    XAutoRepeatOff(d());
    XSync(d(), False);
    Open();
    Nuv_ScreenClose();
    XKeyboardState state;
    XGetKeyboardControl(d(), &state);
    EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOff);
    XAutoRepeatOn(d());
    XSync(d(), False);
}

// Asks the window manager's way for the library's window to close.
void SendDelete(Window window) {
    // A separate connection lets this work in child processes too; closing it sends the queued
    // event.
    Display* d = XOpenDisplay(nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask addresses the client that created the window, here the library.
    XSendEvent(d, window, False, NoEventMask, &event);
    XCloseDisplay(d);
}

// Counted and read on one thread, since the quit hook runs inside Nuv_ScreenFlip, so a plain int
// is enough.
int gQuitCalls = 0;
void CountQuit() {
    gQuitCalls++;
}

// Flips until the quit hook ran `calls` times; false after 10 s.
bool FlipUntilQuit(int calls) {
    // The 10 s come from the frame cap: 300 flips at 30 per second. Without a cap the loop could
    // be over before the request arrives.
    for (int i = 0; i < 300 && gQuitCalls < calls; i++) {
        Nuv_ScreenFlip();
    }
    return gQuitCalls >= calls;
}

// The close request is never cleared, so these run in a child process.
TEST_F(InputTest, CloseRequestCallsTheQuitHookAtEveryFlip) {
    ChildResult child = RunInChild([] {
        HookRecorder::Get().Install();
        Nuv_HookSetEventQuit(CountQuit);
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        Nuv_ScreenShow(true);
        // The hook must stay quiet until a close has been requested.
        if (gQuitCalls != 0) {
            return 1;
        }
        SendDelete(Backend()->window);
        if (!FlipUntilQuit(1)) {
            return 2;
        }
        // The wait stopped at the first call, so two more flips must make exactly three.
        Nuv_ScreenFlip();
        Nuv_ScreenFlip();
        return gQuitCalls == 3 ? 0 : 3;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.out;
}

// A game shows a last frame from its quit hook: the hook's flip presents
// it and does not call the hook again; the next flip of the game does.
TEST_F(InputTest, AQuitHookThatFlipsShowsItsLastFrame) {
    ChildResult child = RunInChild([] {
        HookRecorder::Get().Install();
        Nuv_HookSetEventQuit([] {
            gQuitCalls++;
            Nuv_ScreenClear(1);
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            Nuv_ScreenFlip();
        });
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        const Nuv_ColorEntry colours[2] = {{0, 0, 0}, {0, 0, 255}};
        Nuv_ScreenSetColorList(colours, 0, 2, 0);
        Nuv_ScreenShow(true);
        FreshSchedule();
        SendDelete(Backend()->window);
        if (!FlipUntilQuit(1) || gQuitCalls != 1) {
            return 1;
        }
        SyncLibrary();
        Display* d = XOpenDisplay(nullptr);
        const uint32_t pixel = WindowPixel(d, kWidth / 2, kHeight / 2);
        XCloseDisplay(d);
        Nuv_ScreenFlip();
        return pixel == 0x0000FF && gQuitCalls == 2 ? 0 : 2;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
}

TEST_F(InputTest, CloseRequestWithoutQuitHookEndsTheProcess) {
    ChildResult child = RunInChild([] {
        HookRecorder::Get().Install();
        Nuv_HookSetEventQuit(nullptr);
        // The child starts without a late frame or frame count from tests that ran before it.
        FreshSchedule();
        // The input thread still runs: nothing may be torn down under it.
        std::atexit([] { std::printf("exit handlers ran\n"); });
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        Nuv_ScreenShow(true);
        SendDelete(Backend()->window);
        // The process must end inside one of these flips. With no hook the count stays 0, so a
        // process that survives runs all of them and returns 4.
        FlipUntilQuit(1);
        return 4;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    // Only the line from creating the screen: the handler registered above must not have run,
    // although the status is 0.
    EXPECT_EQ(child.out, "d_depth=32\n");
}

TEST_F(InputTest, OtherClientMessagesAreReported) {
    Open();
    Display* other = XOpenDisplay(nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Backend()->window;
    event.xclient.message_type = XInternAtom(other, "NUV_TEST", False);
    event.xclient.format = 32;
    testing::internal::CaptureStdout();
    XSendEvent(other, Backend()->window, False, NoEventMask, &event);
    // The server must have passed on the message before the key is injected over the other
    // connection, or their order would be open.
    XSync(other, False);
    // A key after it shows when the message has been handled.
    Key(XK_c, true);
    WaitFor(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "client message_type=" + std::to_string(event.xclient.message_type) + "\n");
    XCloseDisplay(other);
    // Only a close request may set the quit flag; a message of another type is reported and
    // otherwise ignored.
    EXPECT_FALSE(x11_quit);
}

// However the process ends while the screen is shown, the display gets
// its key repeat back.
TEST_F(InputTest, KeyRepeatComesBackWhenTheProcessEnds) {
    struct Ending {
        const char* name;
        void (*end)();
        int signal; // the signal that ends the process, or 0
        int status; // otherwise its exit status
    };
    const Ending endings[] = {
        {"close request without a quit hook",
         [] {
             Nuv_HookSetEventQuit(nullptr);
             SendDelete(Backend()->window);
             FlipUntilQuit(1);
         },
         0, 0},
        {"Nuv_Debugger", [] { Nuv_Debugger("test"); }, 0, 1},
        {"Nuv_Alert", [] { Nuv_Alert("test", "OK", nullptr, nullptr); }, 0, 0},
        {"exit", [] { std::exit(6); }, 0, 6},
        {"SIGINT", [] { raise(SIGINT); }, SIGINT, 0},
        {"SIGTERM", [] { raise(SIGTERM); }, SIGTERM, 0},
        {"SIGHUP", [] { raise(SIGHUP); }, SIGHUP, 0},
        {"SIGQUIT", [] { raise(SIGQUIT); }, SIGQUIT, 0},
        {"SIGUSR1", [] { raise(SIGUSR1); }, SIGUSR1, 0},
        {"a real-time signal", [] { raise(SIGRTMIN + 1); }, SIGRTMIN + 1, 0},
        // The system repeats these meanwhile: every write, every period.
        {"writes to a closed pipe",
         [] {
             int ends[2];
             if (pipe(ends) != 0) {
                 return;
             }
             close(ends[0]);
             for (int i = 0; i < 3; i++) {
                 (void)!write(ends[1], "x", 1);
             }
         },
         SIGPIPE, 0},
        {"an interval timer",
         [] {
             const itimerval every = {{0, 1000}, {0, 1000}};
             setitimer(ITIMER_REAL, &every, nullptr);
         },
         SIGALRM, 0},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ChildResult child = RunInChild([&ending] {
            FreshSchedule();
            HookRecorder::Get().Install();
            Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
            Nuv_ScreenShow(true);
            ending.end();
            // A signal ends the process from the input thread.
            Nuv_TimeSleepMS(5000);
            return 99;
        });
        EXPECT_EQ(child.signal, ending.signal);
        if (ending.signal == 0) {
            EXPECT_TRUE(child.exited);
            EXPECT_EQ(child.status, ending.status);
        }
        XKeyboardState state;
        XGetKeyboardControl(d(), &state);
        EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOn);
        XAutoRepeatOn(d());
        XSync(d(), False);
    }
}

// A handler the game sets while the screen is shown is the game's: closing
// the screen leaves it in place.
TEST_F(InputTest, CloseLeavesTheGamesOwnSignalHandler) {
    ChildResult child = RunInChild([] {
        HookRecorder::Get().Install();
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        Nuv_ScreenShow(true);
        signal(SIGINT, [](int) {
            static const char line[] = "autosave\n";
            (void)!write(STDOUT_FILENO, line, sizeof line - 1);
            _exit(7);
        });
        Nuv_ScreenClose();
        raise(SIGINT);
        return 99;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 7);
    EXPECT_NE(child.out.find("autosave\n"), std::string::npos) << child.out;
}

// The connection broken under the game (here the server drops the client):
// one line, a failure status, and the key repeat back on.
TEST_F(InputTest, LostConnectionEndsTheProcessWithALine) {
    ChildResult child = RunInChild([] {
        FreshSchedule();
        HookRecorder::Get().Install();
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        Nuv_ScreenShow(true);
        Display* other = XOpenDisplay(nullptr);
        // Given a window, XKillClient closes the connection of the client that created it. That is
        // the library's connection, so `other` keeps working.
        XKillClient(other, Backend()->window);
        XSync(other, False);
        for (int i = 0; i < 300; i++) {
            // Marks the whole screen each time, so every flip has something to send over the lost
            // connection. Status 99 would mean that the loss went unnoticed.
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            Nuv_ScreenFlip();
        }
        return 99;
    });
    EXPECT_TRUE(child.exited);
    // A failure status, unlike the 0 of a close request without a quit hook.
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "d_depth=32\nLost the connection to the X display\n");
    XKeyboardState state;
    XGetKeyboardControl(d(), &state);
    EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOn);
}

} // namespace
