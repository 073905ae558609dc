// The Photon window of the QNX screen, on the Photon thread: creation,
// show and hide, close, position, pointer, title, and the event handler and
// window callback that deliver input and window events to the hooks.

#include <Pt.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "NuvLib/Core.h"
#include "core/Hooks.h"
#include "display/KeyTable.h"
#include "display/PicturePoint.h"
#include "display/ScreenCommon.h"
#include "qnx/PhScreen.h"
#include "qnx/Requests.h"

namespace {

constexpr long kCursorShown = 0xE90A;
constexpr long kKeypadEnter = 0xF08D;
constexpr long kKeypadPlus = 0xF0AB;

std::atomic<int32_t> quitingflag{0};
// The record of a screen whose window the window manager closed, once the
// game's flip has let go of it: freed here by the next close or create.
std::atomic<Nuv_ScreenDesc*> leftScreen{nullptr};
// The event being handled, for code that runs inside a handler.
PhEvent_t* P_event = nullptr;

struct Point {
    int32_t x, y;
};

Point WindowPosition(PtWidget_t* w) {
    short x = 0, y = 0;
    PtGetAbsPosition(w, &x, &y);
    return {x, y};
}

// Keypad + steps the scale, back to 1 after the largest.
void StepScale(Nuv_ScreenDesc* s) {
    const int32_t next = s->scale + 1;
    Nuv_PhApplyScale(next > Nuv_PhLargestScale(s) ? 1 : next);
}

// Photon key symbols 0xF0nn are X's 0xFFnn; printable keys are their
// character in both.
int32_t TranslateKey(Nuv_ScreenDesc* s, unsigned long cap, bool down) {
    if (cap == kKeypadEnter) {
        if (s->overlay && down)
            Nuv_PhScreenSetFullscreen(!Nuv_PhFullScreen());
        return kKeypadEnter;
    }
    if (cap == kKeypadPlus) {
        if (!Nuv_PhFullScreen() && down)
            StepScale(s);
        return 0;
    }
    const uint32_t keysym = (cap & 0xFF00) == 0xF000 ? 0xFF00 | (cap & 0xFF) : uint32_t(cap);
    int32_t code;
    if (Nuv_KeyCodeForKeysym(keysym, &code))
        return code;
    std::printf("unknown key %d\n", int(cap));
    return int32_t(cap);
}

void KeyEvent(Nuv_ScreenDesc* s, PhEvent_t* event) {
    const auto* key = static_cast<const PhKeyEvent_t*>(PhGetData(event));
    if (!(key->key_flags & Pk_KF_Cap_Valid))
        return;
    const bool down = key->key_flags & Pk_KF_Key_Down;
    if (down && (key->key_flags & Pk_KF_Key_Repeat))
        return;
    const int32_t code = TranslateKey(s, key->key_cap, down);
    if (Nuv_EventKeyFunc hook = Nuv_HookRead(Nuv_EventKey))
        hook(Nuv_LoadShared(s->mousex), Nuv_LoadShared(s->mousey), code, down, 0);
}

// The back-buffer pixel under the pointer, held inside the picture.
Nuv_PicturePoint PointerPixel(Nuv_ScreenDesc* s, PtWidget_t* w, const PhPointerEvent_t* p) {
    const Point at = WindowPosition(w);
    const PhPoint_t offset = Nuv_PhPictureOffset(s);
    const Nuv_PicturePlace place = {at.x + offset.x, at.y + offset.y, Nuv_LoadShared(s->d_scale),
                                    s->width, s->height};
    return Nuv_PictureLocate(place, p->pos.x, p->pos.y);
}

void ButtonEvent(Nuv_ScreenDesc* s, PtWidget_t* w, PhEvent_t* event) {
    if (event->type == Ph_EV_BUT_RELEASE && event->subtype != 0)
        return;
    Nuv_EventMouseButtonFunc hook = Nuv_HookRead(Nuv_EventMouseButton);
    if (!hook)
        return;
    const auto* p = static_cast<const PhPointerEvent_t*>(PhGetData(event));
    const Nuv_PicturePoint at = PointerPixel(s, w, p);
    const int32_t x = at.x, y = at.y;
    Nuv_StoreShared(s->mousex, x);
    Nuv_StoreShared(s->mousey, y);
    const int32_t pressed = event->type == Ph_EV_BUT_PRESS;
    const struct {
        unsigned bit;
        int32_t button;
    } order[] = {{Ph_BUTTON_MENU, 1}, {Ph_BUTTON_ADJUST, 2}, {Ph_BUTTON_SELECT, 0}};
    for (const auto& b : order)
        if (p->buttons & b.bit)
            hook(x, y, b.button, pressed);
}

void MotionEvent(Nuv_ScreenDesc* s, PtWidget_t* w, PhEvent_t* event) {
    Nuv_EventMouseMoveFunc hook = Nuv_HookRead(Nuv_EventMouseMove);
    if (!hook)
        return;
    const auto* p = static_cast<const PhPointerEvent_t*>(PhGetData(event));
    // Outside a window's picture the pointer is another window's; the
    // full-screen window covers the desktop, and its border counts as the
    // picture's edge.
    const Nuv_PicturePoint at = PointerPixel(s, w, p);
    if (!at.inside && !Nuv_PhFullScreen())
        return;
    Nuv_StoreShared(s->mousex, at.x);
    Nuv_StoreShared(s->mousey, at.y);
    hook(at.x, at.y);
}

void ExposeEvent(Nuv_ScreenDesc* s, PhEvent_t* event) {
    Nuv_PhScheduleActivation();
    Nuv_PhFillWindow();
    if (s->overlay && !Nuv_PhFullScreen())
        Nuv_PhOverlaySetUp();
    Nuv_EventRedrawFunc hook = Nuv_HookRead(Nuv_EventRedraw);
    if (!hook)
        return;
    // Photon's rectangles as they are: lower-right corner inside, unscaled.
    const PhRect_t* rects = PhGetRects(event);
    for (int i = 0; i < event->num_rects; ++i) {
        Nuv_RectStruct rect = {rects[i].ul.x, rects[i].ul.y, rects[i].lr.x, rects[i].lr.y};
        hook(&rect);
    }
}

void WmEvent(PhEvent_t* event) {
    PtEventHandler(event);
    switch (event->subtype) {
    case 2:
        break;
    case 8: {
        const long word = static_cast<const PhWmEvent_t*>(PhGetData(event))->words[0];
        if (word != 4)
            std::printf("wm event %d\n", int(word));
        break;
    }
    case 10:
        Nuv_PhSetPalette();
        break;
    default:
        std::printf("unkwon wm\n");
        break;
    }
}

int EventHandler(PtWidget_t* w, void*, PtCallbackInfo_t* info) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return Pt_CONTINUE;
    P_event = info->event;
    switch (P_event->type) {
    case Ph_EV_KEY:
        KeyEvent(s, P_event);
        break;
    case Ph_EV_BUT_PRESS:
    case Ph_EV_BUT_RELEASE:
        ButtonEvent(s, w, P_event);
        break;
    case Ph_EV_PTR_MOTION_NOBUTTON:
    case Ph_EV_PTR_MOTION_BUTTON:
        MotionEvent(s, w, P_event);
        break;
    case Ph_EV_EXPOSE:
        ExposeEvent(s, P_event);
        break;
    case Ph_EV_WM:
        WmEvent(P_event);
        break;
    default:
        break;
    }
    P_event = nullptr;
    return Pt_CONTINUE;
}

void MoveEvent(Nuv_ScreenDesc* s, PhWindowEvent_t* event) {
    if (Nuv_PhFullScreen())
        return;
    const PhRect_t r = Nuv_PhVisibleDesktop();
    const int32_t width = s->width * s->d_scale, height = s->height * s->d_scale;
    if (event->pos.x + width > r.lr.x)
        event->pos.x = short(r.lr.x - width);
    if (event->pos.y + height > r.lr.y)
        event->pos.y = short(r.lr.y - height);
    s->posx = event->pos.x;
    s->posy = event->pos.y;
    if (s->overlay) {
        // The overlay follows the window to where it is going.
        Nuv_PhSetPos(event->pos.x, event->pos.y);
        Nuv_PhOverlaySetUp();
    }
}

int WindowCallback(PtWidget_t*, void*, PtCallbackInfo_t* info) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return Pt_CONTINUE;
    auto* event = static_cast<PhWindowEvent_t*>(info->cbdata);
    switch (event->event_f) {
    case Ph_WM_CLOSE:
        quitingflag = 1;
        break;
    case Ph_WM_FOCUS:
        s->chromakey = (event->state_f & Ph_WM_STATE_FOCUS_LOST) ? 0 : 1;
        // Only an overlay in use is reconfigured: setting one up now would
        // swap the plain path's display buffer for the surface.
        if (s->overlay)
            Nuv_PhOverlaySetUp();
        break;
    case 0x40:
        break;
    case Ph_WM_MOVE:
        MoveEvent(s, event);
        break;
    case 0x800:
        Nuv_PhScreenSetFullscreen(1);
        break;
    default:
        std::printf("new message %d\n", int(event->event_f));
        break;
    }
    return Pt_CONTINUE;
}

// Frees a screen that no longer is Nuv_Screen, with everything it holds:
// the window (full screen, its render flags and cursor go with it), the
// video channel also when the overlay was tried without success (with the
// overlay, d_buffer is the channel's surface), the buffers and regions. A
// window manager's close was that window's: a new screen starts without it.
void CloseScreen(Nuv_ScreenDesc* s) {
    __atomic_store_n(&Nuv_ScreenFull, 0, __ATOMIC_RELAXED);
    Nuv_ScreenTakeHookRects(nullptr);
    if (auto* w = static_cast<PtWidget_t*>(s->backend)) {
        if (PtWidgetIsRealized(w))
            PtUnrealizeWidget(w);
        PtDestroyWidget(w);
    }
    if (s->channel)
        PgDestroyVideoChannel(s->channel);
    if (!s->overlay)
        std::free(s->d_buffer);
    std::free(s->title);
    std::free(s->buffer);
    delete s->region;
    delete s->clipregion;
    std::free(s);
    quitingflag = 0;
}

} // namespace

uint8_t Nuv_ScreenFull = 0;

bool Nuv_PhQuitRequested() {
    return quitingflag.load() != 0;
}

void Nuv_PhLeaveScreen() {
    if (Nuv_ScreenDesc* s = __atomic_exchange_n(&Nuv_Screen, nullptr, __ATOMIC_ACQ_REL))
        leftScreen.store(s);
}

PhRect_t Nuv_PhVisibleDesktop() {
    PhRect_t r = {};
    PhWindowQueryVisible(4, 0, 1, &r);
    return r;
}

int32_t Nuv_PhLargestScale(const Nuv_ScreenDesc* s) {
    if (!s->overlay)
        return 2;
    const PhRect_t r = Nuv_PhVisibleDesktop();
    return std::max(1, std::min(r.lr.x / s->width, r.lr.y / s->height));
}

void Nuv_PhSetResource(long type, long value, long len) {
    const PtArg_t arg = {type, value, len};
    PtSetResources(Nuv_PhWindow(), 1, &arg);
}

void Nuv_PhSetDim(int32_t width, int32_t height) {
    const PhDim_t dim = {static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    Nuv_PhSetResource(Pt_ARG_DIM, reinterpret_cast<long>(&dim));
}

void Nuv_PhSetPos(int32_t x, int32_t y) {
    const PhPoint_t pos = {static_cast<short>(x), static_cast<short>(y)};
    Nuv_PhSetResource(Pt_ARG_POS, reinterpret_cast<long>(&pos));
}

void Nuv_PhCentreWindow() {
    const Nuv_ScreenDesc* s = Nuv_PhScreen();
    const PhRect_t r = Nuv_PhVisibleDesktop();
    Nuv_PhSetPos(r.ul.x + (r.lr.x - r.ul.x + 1 - s->width * s->d_scale) / 2,
                 r.ul.y + (r.lr.y - r.ul.y + 1 - s->height * s->d_scale) / 2);
}

int32_t Nuv_PhScreenCreate(const char* title, int32_t width, int32_t height, int32_t) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return 0;
    if (Nuv_ScreenDesc* left = leftScreen.exchange(nullptr))
        CloseScreen(left);
    s->chroma = PgGetOverlayChromaColor();
    const PhDim_t dim = {static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    const PtArg_t args[] = {
        {PT_RES_2002, -1, 0},
        {Pt_ARG_WINDOW_MANAGED_FLAGS, 0, 0x900},
        {Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
        {Pt_ARG_CURSOR_TYPE, kCursorShown, 0},
        {Pt_ARG_CURSOR_COLOR, 0xFFFFFF, 0},
        {Pt_ARG_WINDOW_NOTIFY_FLAGS, -1, 0xB45},
        {Pt_ARG_WINDOW_RENDER_FLAGS, -1, 0x2220},
        {Pt_ARG_WINDOW_TITLE, reinterpret_cast<long>(title), 0},
    };
    PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, sizeof args / sizeof args[0], args);
    if (!w)
        Nuv_Debugger("Couldn't create 2nd main window.");
    s->backend = w;
    Nuv_PhCentreWindow();
    // Without them the game would have no input and a dead close button.
    const char* failed = nullptr;
    if (PtAddCallback(w, Pt_CB_WINDOW, WindowCallback, nullptr) != 0)
        failed = "PtAddCallback";
    else if (PtAddEventHandler(w,
                               Ph_EV_KEY | Ph_EV_BUT_PRESS | Ph_EV_BUT_RELEASE |
                                   Ph_EV_PTR_MOTION_NOBUTTON | Ph_EV_PTR_MOTION_BUTTON |
                                   Ph_EV_BOUNDARY | Ph_EV_EXPOSE,
                               EventHandler, nullptr) != 0)
        failed = "PtAddEventHandler";
    if (failed) {
        std::printf("%s failed\n", failed);
        PtDestroyWidget(w);
        s->backend = nullptr;
        return 0;
    }
    PgSetDrawBufferSize(0xFF00);
    return 1;
}

int32_t Nuv_PhScreenShow() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return 0;
    PtWidget_t* w = Nuv_PhWindow();
    if (PtWidgetIsRealized(w))
        return 1;
    if (PtRealizeWidget(w) != 0) {
        std::printf("PtRealizeWidget failed\n");
        return 0;
    }
    PtWindowToFront(w);
    s->chromakey = 1;
    s->overlay = Nuv_PhOverlaySetUp();
    if (!s->overlay)
        Nuv_PhUsePlainPath(s);
    Nuv_PhFillWindow();
    return 1;
}

int32_t Nuv_PhScreenHide() {
    PtWidget_t* w = Nuv_PhWindow();
    if (!w)
        return 0;
    if (PtWidgetIsRealized(w))
        PtUnrealizeWidget(w);
    return 1;
}

int32_t Nuv_PhScreenClose() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (s)
        Nuv_PhSetScreen(nullptr);
    else
        s = leftScreen.exchange(nullptr);
    if (s)
        CloseScreen(s);
    return 0;
}

int32_t Nuv_PhScreenGetPosition() {
    PtWidget_t* w = Nuv_PhWindow();
    if (!w)
        return 0;
    const Point at = WindowPosition(w);
    return static_cast<int32_t>(static_cast<uint32_t>(at.x) << 16 | (at.y & 0xFFFF));
}

int32_t Nuv_PhScreenSetPosition(int32_t x, int32_t y) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    // The full-screen window stays over the desktop, as under a window
    // manager's move.
    if (!s || Nuv_PhFullScreen())
        return 0;
    Nuv_PhSetPos(x, y);
    // The overlay follows the window, as after a window manager's move.
    if (s->overlay)
        Nuv_PhOverlaySetUp();
    return 1;
}

int32_t Nuv_PhScreenSetCursorPos(int32_t x, int32_t y) {
    PtWidget_t* w = Nuv_PhWindow();
    if (!w)
        return 0;
    const Point at = WindowPosition(w);
    return PhMoveCursorAbs(PhInputGroup(nullptr), at.x + x, at.y + y);
}

int32_t Nuv_PhScreenShowCursor(int32_t show) {
    if (Nuv_PhWindow())
        Nuv_PhSetResource(Pt_ARG_CURSOR_TYPE, show ? kCursorShown : Ph_CURSOR_NONE);
    return show;
}

int32_t Nuv_PhScreenSetTitle(const char* title) {
    if (Nuv_PhWindow())
        Nuv_PhSetResource(Pt_ARG_WINDOW_TITLE, reinterpret_cast<long>(title));
    return 0;
}
