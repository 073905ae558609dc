#include <X11/keysym.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Hooks.h"
#include "display/Backend.h"
#include "display/x11/XScreen.h"

std::atomic<int32_t> x11_quit{0};

namespace {

struct KeyMapping {
    KeySym keysym;
    int32_t code;
};

// Keys outside the printable set, sorted by keysym for the binary search.
const KeyMapping kKeyTable[] = {
    {XK_BackSpace, 8},     {XK_Tab, 9},           {XK_Return, 10},       {XK_Pause, 271},
    {XK_Scroll_Lock, 270}, {XK_Escape, 256},      {XK_Home, 273},        {XK_Left, 289},
    {XK_Up, 288},          {XK_Right, 291},       {XK_Down, 290},        {XK_Prior, 274},
    {XK_Next, 277},        {XK_End, 276},         {XK_Print, 269},       {XK_Insert, 272},
    {XK_Num_Lock, 278},    {XK_KP_Multiply, 280}, {XK_KP_Subtract, 281}, {XK_KP_Decimal, 294},
    {XK_KP_Divide, 279},   {XK_KP_0, 304},        {XK_KP_1, 305},        {XK_KP_2, 306},
    {XK_KP_3, 307},        {XK_KP_4, 308},        {XK_KP_5, 309},        {XK_KP_6, 310},
    {XK_KP_7, 311},        {XK_KP_8, 312},        {XK_KP_9, 313},        {XK_KP_Equal, 293},
    {XK_F1, 257},          {XK_F2, 258},          {XK_F3, 259},          {XK_F4, 260},
    {XK_F5, 261},          {XK_F6, 262},          {XK_F7, 263},          {XK_F8, 264},
    {XK_F9, 265},          {XK_F10, 266},         {XK_F11, 267},         {XK_F12, 268},
    {XK_Shift_L, 321},     {XK_Shift_R, 328},     {XK_Control_L, 322},   {XK_Control_R, 327},
    {XK_Caps_Lock, 320},   {XK_Meta_L, 323},      {XK_Meta_R, 326},      {XK_Alt_L, 324},
    {XK_Alt_R, 325},       {XK_Delete, 275},
};

// Printable keys deliver their unshifted character, which is their keysym.
bool IsPrintable(KeySym keysym) {
    switch (keysym) {
    case XK_space:
    case XK_apostrophe:
    case XK_comma:
    case XK_minus:
    case XK_period:
    case XK_slash:
    case XK_semicolon:
    case XK_equal:
    case XK_bracketleft:
    case XK_backslash:
    case XK_bracketright:
    case XK_grave:
        return true;
    default:
        return (keysym >= XK_0 && keysym <= XK_9) || (keysym >= XK_a && keysym <= XK_z);
    }
}

struct Point {
    int32_t x, y;
};

// The pointer of an event in back-buffer pixels, recorded in the screen
// record for key events and Nuv_ScreenGetCursorPos.
Point RecordPointer(Nuv_ScreenDesc* s, int windowX, int windowY, int32_t scale) {
    const Point p = {windowX / scale, windowY / scale};
    Nuv_StoreShared(s->mousex, p.x);
    Nuv_StoreShared(s->mousey, p.y);
    return p;
}

} // namespace

int32_t Nuv_XScreen::sTask(void* argument) {
    if (!argument) {
        return 0;
    }
    return static_cast<Nuv_XScreen*>(argument)->Task();
}

int32_t Nuv_XScreen::Task() {
    while (running) {
        Lock();
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            ProcessEvent(&event);
        }
        Unlock();
        Nuv_TimeSleepMS(10);
    }
    return 0;
}

void Nuv_XScreen::ProcessEvent(XEvent* event) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    const int32_t scale = Nuv_LoadShared(s->d_scale);
    switch (event->type) {
    case KeyPress:
    case KeyRelease: {
        const int32_t code = xlatekey(event);
        Nuv_EventKeyFunc key = Nuv_HookRead(Nuv_EventKey);
        if (key) {
            key(Nuv_LoadShared(s->mousex), Nuv_LoadShared(s->mousey), code, event->type == KeyPress,
                0);
        }
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        Nuv_EventMouseButtonFunc button = Nuv_HookRead(Nuv_EventMouseButton);
        if (!button) {
            break;
        }
        const Point p = RecordPointer(s, event->xbutton.x, event->xbutton.y, scale);
        const int32_t pressed = event->type == ButtonPress;
        if (event->xbutton.button == Button1) {
            button(p.x, p.y, 0, pressed);
        } else if (event->xbutton.button == Button3) {
            button(p.x, p.y, 1, pressed);
        }
        break;
    }
    case MotionNotify: {
        Nuv_EventMouseMoveFunc move = Nuv_HookRead(Nuv_EventMouseMove);
        if (!move) {
            break;
        }
        const Point p = RecordPointer(s, event->xmotion.x, event->xmotion.y, scale);
        move(p.x, p.y);
        break;
    }
    case Expose: {
        Nuv_EventRedrawFunc redraw = Nuv_HookRead(Nuv_EventRedraw);
        if (redraw) {
            const XExposeEvent& e = event->xexpose;
            Nuv_RectStruct rect = {e.x / scale, e.y / scale, (e.x + e.width) / scale,
                                   (e.y + e.height) / scale};
            redraw(&rect);
        }
        break;
    }
    case ClientMessage:
        if (static_cast<Atom>(event->xclient.data.l[0]) == wm_delete) {
            // Acted on by the next Nuv_ScreenFlip, on the game's thread.
            x11_quit = 1;
        } else {
            std::printf("client message_type=%d\n", static_cast<int>(event->xclient.message_type));
        }
        break;
    default:
        std::printf("unknown event %08x\n", static_cast<unsigned>(event->type));
        break;
    }
}

int32_t Nuv_XScreen::xlatekey(XEvent* event) {
    // Index 0: the unshifted symbol, so Shift never changes the code.
    const KeySym keysym = XLookupKeysym(&event->xkey, 0);
    if (keysym == XK_KP_Enter) {
        if (event->type == KeyPress) {
            std::printf("toggle size\n");
            // Already inside this thread's hold of sem.
            Nuv_ScreenApplyScale(3 - Nuv_LoadShared(Nuv_Screen->scale));
        }
        return 0;
    }
    if (IsPrintable(keysym)) {
        return static_cast<int32_t>(keysym);
    }
    const KeyMapping* end = std::end(kKeyTable);
    const KeyMapping* found =
        std::lower_bound(std::begin(kKeyTable), end, keysym,
                         [](const KeyMapping& entry, KeySym k) { return entry.keysym < k; });
    if (found != end && found->keysym == keysym) {
        return found->code;
    }
    std::printf("unknown key %d\n", static_cast<int>(keysym));
    return static_cast<int32_t>(keysym);
}
