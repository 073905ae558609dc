#include "Input.h"

#include <algorithm>

namespace demo {
namespace {

Nuv_Lock* gLock = nullptr;
InputFrame gState; /* guarded by gLock */

/* Runs fn on the shared state with the lock held. */
template <typename Fn> void WithState(Fn fn) {
    if (!Nuv_LockAcquire(gLock))
        return;
    fn(gState);
    Nuv_LockRelease(gLock);
}

void OnKey(int32_t, int32_t, int32_t key, int32_t pressed, int32_t) {
    WithState([&](InputFrame& s) {
        const bool down = pressed != 0;
        switch (key) {
        case NUV_KEY_LEFT:
            s.left = down;
            break;
        case NUV_KEY_RIGHT:
            s.right = down;
            break;
        case NUV_KEY_UP:
            s.up = down;
            break;
        case NUV_KEY_DOWN:
            s.down = down;
            break;
        case NUV_KEY_SPACE:
            s.fires += down;
            break;
        case NUV_KEY_M:
            s.musicToggles += down;
            break;
        case NUV_KEY_ESCAPE:
            s.quit = s.quit || down;
            break;
        default:
            break; /* keypad Enter (NUV_KEY_NONE) is the library's scale toggle */
        }
    });
}

void OnMouseMove(int32_t x, int32_t y) {
    WithState([&](InputFrame& s) {
        s.pointerSeen = true;
        s.pointerX = x;
        s.pointerY = y;
    });
}

void OnMouseButton(int32_t x, int32_t y, int32_t button, int32_t pressed) {
    if (button != NUV_BUTTON_LEFT || !pressed)
        return;
    WithState([&](InputFrame& s) {
        s.pointerSeen = true;
        s.pointerX = x;
        s.pointerY = y;
        if (s.clicks < kMaxClicks) {
            s.clickX[s.clicks] = x;
            s.clickY[s.clicks] = y;
            ++s.clicks;
        }
    });
}

/* The window lost part of its picture: the game presents that part again
   with its next frame. The region of modified rectangles belongs to the
   game's thread, so the hook only records the rectangle. */
void OnRedraw(Nuv_RectStruct* rect) {
    const Nuv_RectStruct r = *rect;
    WithState([&](InputFrame& s) {
        if (!s.redraw) {
            s.redrawRect = r;
        } else {
            s.redrawRect.left = std::min(s.redrawRect.left, r.left);
            s.redrawRect.top = std::min(s.redrawRect.top, r.top);
            s.redrawRect.right = std::max(s.redrawRect.right, r.right);
            s.redrawRect.bottom = std::max(s.redrawRect.bottom, r.bottom);
        }
        s.redraw = true;
    });
}

/* The window's close button. Unlike the others this hook runs on the game's
   thread, from inside Nuv_ScreenFlip, at every flip once the window was asked
   to close. */
void OnQuit() {
    WithState([](InputFrame& s) { s.quit = true; });
}

void OnInitOrCleanup() {} /* nothing to do; stops the default's message */

} // namespace

void InputStart() {
    gLock = Nuv_LockCreate();
    Nuv_LockRelease(gLock); /* a new lock is held by its creator */
    Nuv_HookSetEventKey(OnKey);
    Nuv_HookSetEventMouseMove(OnMouseMove);
    Nuv_HookSetEventMouseButton(OnMouseButton);
    Nuv_HookSetEventRedraw(OnRedraw);
    Nuv_HookSetEventQuit(OnQuit);
    Nuv_HookSetEventInit(OnInitOrCleanup);
    Nuv_HookSetEventCleanup(OnInitOrCleanup);
}

InputFrame InputTake() {
    InputFrame taken;
    WithState([&](InputFrame& s) {
        taken = s;
        /* Events are reported once; held keys, the pointer and a quit request
           stay. */
        s.fires = 0;
        s.musicToggles = 0;
        s.clicks = 0;
        s.redraw = false;
    });
    return taken;
}

void InputStop() {
    Nuv_LockDelete(gLock);
    gLock = nullptr;
}

} // namespace demo
