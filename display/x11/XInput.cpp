#include <X11/keysym.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Hooks.h"
#include "display/Backend.h"
#include "display/KeyTable.h"
#include "display/x11/XScreen.h"

std::atomic<int32_t> x11_quit{0};

namespace {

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
    Nuv_HookThreadScope hooks;
    while (running) {
        EndOnPendingSignal();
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
    KeySym keysym = XLookupKeysym(&event->xkey, 0);
    // Except on the keypad's digits and decimal point, whose index 0 is
    // their Num Lock-off meaning (KP_End, KP_Insert, ...): they deliver
    // their digit whatever Num Lock says.
    if (keysym >= XK_KP_Home && keysym <= XK_KP_Delete) {
        const KeySym numeric = XLookupKeysym(&event->xkey, 1);
        if ((numeric >= XK_KP_0 && numeric <= XK_KP_9) || numeric == XK_KP_Decimal ||
            numeric == XK_KP_Separator) {
            keysym = numeric;
        }
    }
    if (keysym == XK_KP_Enter) {
        if (event->type == KeyPress) {
            std::printf("toggle size\n");
            // Already inside this thread's hold of sem.
            Nuv_ScreenApplyScale(3 - Nuv_LoadShared(Nuv_Screen->scale));
        }
        return 0;
    }
    int32_t code;
    if (Nuv_KeyCodeForKeysym(static_cast<uint32_t>(keysym), &code)) {
        return code;
    }
    std::printf("unknown key %d\n", static_cast<int>(keysym));
    return static_cast<int32_t>(keysym);
}
