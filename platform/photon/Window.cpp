// Window widgets, their callbacks and the events that reach them.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "photon/Control.h"
#include "photon/ScreenControl.h"
#include "platform/desktop/Desktop.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

struct PtWidgetClass {
    int unused;
};

namespace {
PtWidgetClass windowClass;
} // namespace

PtWidgetClass_t* const PtWindow = &windowClass;

namespace nuv_photon {

std::recursive_mutex& ScreenLock() {
    static auto* lock = new std::recursive_mutex; // used by threads that outlive statics
    return *lock;
}

std::vector<PtWidget*>& Windows() {
    static auto* windows = new std::vector<PtWidget*>;
    return *windows;
}
// Made as the library loads, so that no call's first use has to allocate
// them.
[[maybe_unused]] const bool windowsMade = (ScreenLock(), Windows(), true);

PtWidget* WindowByRid(long rid) {
    for (PtWidget* w : Windows())
        if (w->rid == rid)
            return w;
    return nullptr;
}

PtWidget* WindowAt(int x, int y) {
    auto& windows = Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        PtWidget* w = *it;
        if (w->realized && x >= w->pos.x && y >= w->pos.y && x < w->pos.x + w->dim.w &&
            y < w->pos.y + w->dim.h)
            return w;
    }
    return nullptr;
}

PtWidget* FrontWindow() {
    auto& windows = Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->realized)
            return *it;
    return nullptr;
}

namespace {

bool IsWindow(PtWidget* widget) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    return widget && std::find(Windows().begin(), Windows().end(), widget) != Windows().end();
}

void Resize(PtWidget* w, PhDim_t dim) {
    dim.w = std::max<unsigned short>(dim.w, 1);
    dim.h = std::max<unsigned short>(dim.h, 1);
    std::vector<uint32_t> pixels(size_t(dim.w) * dim.h, 0);
    for (int y = 0; y < std::min(dim.h, w->dim.h); ++y)
        std::copy_n(&w->pixels[size_t(y) * w->dim.w], std::min(dim.w, w->dim.w),
                    &pixels[size_t(y) * dim.w]);
    w->pixels.swap(pixels);
    w->dim = dim;
}

void SetFlags(unsigned long* flags, const PtArg_t& arg) {
    *flags = (*flags & ~static_cast<unsigned long>(arg.len)) |
             (static_cast<unsigned long>(arg.value) & static_cast<unsigned long>(arg.len));
}

void Apply(PtWidget* w, const PtArg_t& arg) {
    switch (arg.type) {
    case Pt_ARG_DIM:
        Resize(w, *reinterpret_cast<const PhDim_t*>(arg.value));
        break;
    case Pt_ARG_POS:
        w->pos = *reinterpret_cast<const PhPoint_t*>(arg.value);
        break;
    case Pt_ARG_CURSOR_TYPE:
        w->cursorType = arg.value;
        break;
    case Pt_ARG_CURSOR_COLOR:
        w->cursorColor = arg.value;
        break;
    case PT_RES_2002:
        w->res2002 = arg.value;
        break;
    case Pt_ARG_WINDOW_MANAGED_FLAGS:
        SetFlags(&w->windowFlags, arg);
        break;
    case Pt_ARG_WINDOW_NOTIFY_FLAGS:
        SetFlags(&w->notifyFlags, arg);
        break;
    case Pt_ARG_WINDOW_RENDER_FLAGS:
        SetFlags(&w->renderFlags, arg);
        break;
    case Pt_ARG_WINDOW_TITLE:
        w->title = arg.value ? reinterpret_cast<const char*>(arg.value) : "";
        break;
    default:
        break;
    }
}

// Runs the handlers of window w for an event, outside the lock: they call
// back into the layer.
void Dispatch(PtWidget* w, PhEvent_t* event) {
    std::vector<PtWidget::Handler> handlers;
    {
        std::lock_guard<std::recursive_mutex> hold(ScreenLock());
        if (!IsWindow(w))
            return;
        handlers = w->eventHandlers;
    }
    PtCallbackInfo_t info = {Pt_CB_RAW, 0, event, nullptr};
    // Window-manager events reach every handler, whatever its mask.
    for (const PtWidget::Handler& h : handlers)
        if (((h.mask & event->type) || event->type == Ph_EV_WM) && IsWindow(w))
            h.fn(w, h.data, &info);
}

void CallWindowCallbacks(PtWidget* w, PhWindowEvent_t* event) {
    std::vector<PtWidget::Handler> callbacks;
    {
        std::lock_guard<std::recursive_mutex> hold(ScreenLock());
        if (!IsWindow(w))
            return;
        callbacks = w->windowCallbacks;
    }
    PtCallbackInfo_t info = {Pt_CB_WINDOW, 0, nullptr, event};
    for (const PtWidget::Handler& h : callbacks)
        if (IsWindow(w))
            h.fn(w, h.data, &info);
}

// Where an event's rectangles and data are: after the header.
PhRect_t* EventRects(PhEvent_t* event) {
    return reinterpret_cast<PhRect_t*>(event + 1);
}
void* EventData(PhEvent_t* event) {
    return EventRects(event) + event->num_rects;
}

// An event built on the injecting thread, delivered on the loop's.
struct Posted {
    enum class Target { Focus, Pointer, Front } target;
    std::vector<unsigned char> bytes; // PhEvent_t, rectangles, data
    PhEvent_t* Event() { return reinterpret_cast<PhEvent_t*>(bytes.data()); }
};

std::unique_ptr<Posted> MakeEvent(unsigned long type, unsigned short subtype, const PhRect_t* rects,
                                  int count, const void* data, size_t dataLen) {
    auto posted = std::make_unique<Posted>();
    posted->target = Posted::Target::Front;
    size_t rectBytes = sizeof(PhRect_t) * size_t(count);
    posted->bytes.assign(sizeof(PhEvent_t) + rectBytes + dataLen, 0);
    PhEvent_t* e = posted->Event();
    e->type = type;
    e->subtype = subtype;
    e->num_rects = static_cast<unsigned short>(count);
    e->data_len = static_cast<unsigned short>(dataLen);
    e->input_group = 1;
    e->timestamp =
        static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    if (rectBytes)
        std::memcpy(EventRects(e), rects, rectBytes);
    if (dataLen)
        std::memcpy(EventData(e), data, dataLen);
    return posted;
}

// The window a button went down in, while any button is held.
PtWidget* grab = nullptr;

// The window that gets an event, chosen when the event is handled.
PtWidget* TargetOf(Posted& posted) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    PhEvent_t* e = posted.Event();
    if (posted.target != Posted::Target::Pointer)
        return FrontWindow();
    auto* p = static_cast<PhPointerEvent_t*>(EventData(e));
    if (grab && !IsWindow(grab))
        grab = nullptr;
    PtWidget* w = grab ? grab : WindowAt(p->pos.x, p->pos.y);
    if (e->type == Ph_EV_BUT_PRESS && !grab)
        grab = w;
    if (e->type == Ph_EV_BUT_RELEASE && p->button_state == 0)
        grab = nullptr;
    return w;
}

void DeliverPosted(void* arg) {
    std::unique_ptr<Posted> posted(static_cast<Posted*>(arg));
    if (PtWidget* w = TargetOf(*posted)) {
        posted->Event()->collector.rid = w->rid;
        NoThrow([&] { Dispatch(w, posted->Event()); });
    }
}

// An event built on the calling thread goes to the loop; out of memory, it
// is lost as a full event queue would lose it.
void Post(unsigned long type, unsigned short subtype, const PhRect_t* rects, int count,
          const void* data, size_t dataLen, Posted::Target target) {
    NoThrow([&] {
        auto posted = MakeEvent(type, subtype, rects, count, data, dataLen);
        posted->target = target;
        if (PhCtlPost(DeliverPosted, posted.get()) == 0)
            posted.release();
    });
}

void PostPointer(unsigned long type, int x, int y, unsigned buttons, unsigned state) {
    PhPointerEvent_t data = {};
    data.pos = {short(x), short(y)};
    data.buttons = static_cast<unsigned short>(buttons);
    data.button_state = static_cast<unsigned short>(state);
    data.click_count = 1;
    Post(type, 0, nullptr, 0, &data, sizeof data, Posted::Target::Pointer);
}

// Photon's button bits for the desktop's buttons 1 (left), 2, 3 (right).
unsigned PhotonButton(uint32_t button) {
    return button == 1 ? Ph_BUTTON_SELECT : button == 2 ? Ph_BUTTON_ADJUST : Ph_BUTTON_MENU;
}
unsigned PhotonButtons(uint32_t mask) {
    unsigned bits = 0;
    for (uint32_t b = 1; b <= 3; ++b)
        if (mask & (1u << (b - 1)))
            bits |= PhotonButton(b);
    return bits;
}

// X keysyms 0xFFnn are Photon's 0xF0nn.
unsigned long PhotonSymbol(uint32_t keysym) {
    return (keysym & 0xFF00) == 0xFF00 ? 0xF000 | (keysym & 0xFF) : keysym;
}

// On a PC keyboard Photon names each keypad key by its digit (or decimal
// point), Num Lock on or off; X names the unshifted key by its cursor
// function. The key's symbol is what it types either way.
unsigned long PhotonCap(uint32_t keycap) {
    static constexpr struct {
        uint32_t x;
        unsigned long cap;
    } kKeypad[] = {{0xFF9E, 0xF0B0}, {0xFF9C, 0xF0B1}, {0xFF99, 0xF0B2}, {0xFF9B, 0xF0B3},
                   {0xFF96, 0xF0B4}, {0xFF9D, 0xF0B5}, {0xFF98, 0xF0B6}, {0xFF95, 0xF0B7},
                   {0xFF97, 0xF0B8}, {0xFF9A, 0xF0B9}, {0xFF9F, 0xF0AE}};
    for (const auto& key : kKeypad)
        if (key.x == keycap)
            return key.cap;
    return PhotonSymbol(keycap);
}

struct WindowNotice {
    PhWindowEvent_t event;
};

void DeliverWindowNotice(void* arg) {
    std::unique_ptr<WindowNotice> notice(static_cast<WindowNotice*>(arg));
    PtWidget* w;
    {
        std::lock_guard<std::recursive_mutex> hold(ScreenLock());
        w = FrontWindow();
        if (w) {
            notice->event.rid = w->rid;
            notice->event.size = w->dim;
        }
    }
    if (!w)
        return;
    NoThrow([&] { CallWindowCallbacks(w, &notice->event); });
    // The window goes where the callback left the position.
    if (notice->event.event_f == Ph_WM_MOVE) {
        std::lock_guard<std::recursive_mutex> hold(ScreenLock());
        if (IsWindow(w))
            w->pos = notice->event.pos;
    }
}

} // namespace

// The desktop's events, from the viewer or the control interface, become
// Photon events on the loop's thread.
void DesktopSink(const nuv_desktop::InputEvent& e, void*) {
    using nuv_desktop::EventKind;
    // Called by the desktop, which posts through the calls below: each
    // keeps its own failures.
    switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
        unsigned long flags = Pk_KF_Cap_Valid;
        if (e.kind == EventKind::KeyDown)
            flags |= Pk_KF_Key_Down | (e.repeat ? Pk_KF_Key_Repeat : 0);
        PhCtlKey(PhotonCap(e.keycap), PhotonSymbol(e.keysym), flags);
        break;
    }
    case EventKind::PointerMove:
        PostPointer(e.buttons ? Ph_EV_PTR_MOTION_BUTTON : Ph_EV_PTR_MOTION_NOBUTTON, e.x, e.y,
                    PhotonButtons(e.buttons), PhotonButtons(e.buttons));
        break;
    case EventKind::ButtonDown:
    case EventKind::ButtonUp:
        PostPointer(e.kind == EventKind::ButtonDown ? Ph_EV_BUT_PRESS : Ph_EV_BUT_RELEASE, e.x, e.y,
                    PhotonButton(e.button), PhotonButtons(e.buttons));
        break;
    case EventKind::CloseRequest:
        PhCtlWindowEvent(Ph_WM_CLOSE, 0, 0, 0);
        break;
    }
}

} // namespace nuv_photon

using namespace nuv_photon;

PtWidget_t* PtCreateWidget(PtWidgetClass_t* cls, PtWidget_t*, unsigned nargs, const PtArg_t* args) {
    if (!MayCall("PtCreateWidget"))
        return nullptr;
    if (cls != PtWindow || Fails("PtCreateWidget"))
        return nullptr;
    return NoThrow<PtWidget_t*>(nullptr, [&] {
        EnsureDesktop();
        static long nextRid = 0;
        auto w = std::make_unique<PtWidget>();
        w->isWindow = true;
        std::lock_guard<std::recursive_mutex> hold(ScreenLock());
        for (unsigned i = 0; i < nargs; ++i)
            Apply(w.get(), args[i]);
        Windows().push_back(w.get());
        w->rid = ++nextRid;
        return w.release();
    });
}

int PtDestroyWidget(PtWidget_t* widget) {
    if (!MayCall("PtDestroyWidget"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    auto& windows = Windows();
    auto it = std::find(windows.begin(), windows.end(), widget);
    if (it == windows.end())
        return -1;
    windows.erase(it);
    ForgetDrawing(widget->rid);
    delete widget;
    return 0;
}

int PtSetResources(PtWidget_t* widget, unsigned nargs, const PtArg_t* args) {
    if (!MayCall("PtSetResources"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget))
        return -1;
    // Out of memory, the resources before the failing one are set.
    return NoThrow(-1, [&] {
        for (unsigned i = 0; i < nargs; ++i)
            Apply(widget, args[i]);
        return 0;
    });
}

int PtGetResource(PtWidget_t* widget, long type, long* value, long* len) {
    if (!MayCall("PtGetResource"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget))
        return -1;
    PtWidget* w = widget;
    long v = 0, mask = 0;
    switch (type) {
    case Pt_ARG_DIM:
        v = long(w->dim.w) << 16 | w->dim.h;
        break;
    case Pt_ARG_POS:
        v = long(uint16_t(w->pos.x)) << 16 | uint16_t(w->pos.y);
        break;
    case Pt_ARG_CURSOR_TYPE:
        v = w->cursorType;
        break;
    case Pt_ARG_CURSOR_COLOR:
        v = w->cursorColor;
        break;
    case PT_RES_2002:
        v = w->res2002;
        break;
    case Pt_ARG_WINDOW_MANAGED_FLAGS:
        v = long(w->windowFlags);
        break;
    case Pt_ARG_WINDOW_NOTIFY_FLAGS:
        v = long(w->notifyFlags);
        break;
    case Pt_ARG_WINDOW_RENDER_FLAGS:
        v = long(w->renderFlags);
        break;
    case Pt_ARG_WINDOW_TITLE:
        v = reinterpret_cast<long>(w->title.c_str());
        mask = long(w->title.size());
        break;
    default:
        return -1;
    }
    if (value)
        *value = v;
    if (len)
        *len = mask;
    return 0;
}

int PtRealizeWidget(PtWidget_t* widget) {
    if (!MayCall("PtRealizeWidget") || Fails("PtRealizeWidget"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget))
        return -1;
    widget->realized = true;
    PtWindowToFront(widget);
    return 0;
}

int PtUnrealizeWidget(PtWidget_t* widget) {
    if (!MayCall("PtUnrealizeWidget"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget))
        return -1;
    widget->realized = false;
    return 0;
}

int PtWidgetIsRealized(PtWidget_t* widget) {
    if (!MayCall("PtWidgetIsRealized"))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    return IsWindow(widget) && widget->realized;
}

int PtWindowToFront(PtWidget_t* widget) {
    if (!MayCall("PtWindowToFront"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    auto& windows = Windows();
    auto it = std::find(windows.begin(), windows.end(), widget);
    if (it == windows.end())
        return -1;
    std::rotate(it, it + 1, windows.end());
    return 0;
}

int PtGetAbsPosition(PtWidget_t* widget, short* x, short* y) {
    if (!MayCall("PtGetAbsPosition"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget))
        return -1;
    *x = widget->pos.x;
    *y = widget->pos.y;
    return 0;
}

PhRect_t* PhGetRects(PhEvent_t* event) {
    if (!MayCall("PhGetRects"))
        return nullptr;
    return EventRects(event);
}

void* PhGetData(PhEvent_t* event) {
    if (!MayCall("PhGetData"))
        return nullptr;
    return EventData(event);
}

int PtAddCallback(PtWidget_t* widget, long type, PtCallbackF_t fn, void* data) {
    if (!MayCall("PtAddCallback") || Fails("PtAddCallback"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget) || type != Pt_CB_WINDOW || !fn)
        return -1;
    return NoThrow(-1, [&] {
        widget->windowCallbacks.push_back({0, fn, data});
        return 0;
    });
}

int PtAddEventHandler(PtWidget_t* widget, unsigned long mask, PtCallbackF_t fn, void* data) {
    if (!MayCall("PtAddEventHandler") || Fails("PtAddEventHandler"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget) || !fn)
        return -1;
    return NoThrow(-1, [&] {
        widget->eventHandlers.push_back({mask, fn, data});
        return 0;
    });
}

int PtEventHandler(PhEvent_t*) {
    if (!MayCall("PtEventHandler"))
        return -1;
    return 0;
}

int PtWidgetVisibleExtent(PtWidget_t* widget, PhRect_t* rect) {
    if (!MayCall("PtWidgetVisibleExtent"))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!IsWindow(widget) || !widget->realized)
        return 0;
    const int w = nuv_desktop::Width(), h = nuv_desktop::Height();
    // Window coordinates of the part that is on the window and the desktop.
    int left = std::max<int>({rect->ul.x, 0, -widget->pos.x});
    int top = std::max<int>({rect->ul.y, 0, -widget->pos.y});
    int right = std::min<int>({rect->lr.x, widget->dim.w - 1, w - 1 - widget->pos.x});
    int bottom = std::min<int>({rect->lr.y, widget->dim.h - 1, h - 1 - widget->pos.y});
    if (left > right || top > bottom)
        return 0;
    *rect = {{short(left), short(top)}, {short(right), short(bottom)}};
    return 1;
}

int PhWindowQueryVisible(unsigned, long, unsigned, PhRect_t* rect) {
    if (!MayCall("PhWindowQueryVisible"))
        return -1;
    return NoThrow(-1, [&] {
        EnsureDesktop();
        *rect = {{0, 0}, {short(nuv_desktop::Width() - 1), short(nuv_desktop::Height() - 1)}};
        return 0;
    });
}

int PhInputGroup(PhEvent_t* event) {
    if (!MayCall("PhInputGroup"))
        return -1;
    return event ? event->input_group : 1;
}

int PhMoveCursorAbs(int, long x, long y) {
    if (!MayCall("PhMoveCursorAbs"))
        return -1;
    return NoThrow(-1, [&] {
        EnsureDesktop();
        // A warp to where the pointer is moves nothing, so no motion is seen: a
        // hook that recentres the pointer would otherwise feed itself.
        const nuv_desktop::PointerState at = nuv_desktop::Pointer();
        const int32_t tx = int32_t(std::clamp<long>(x, 0, nuv_desktop::Width() - 1));
        const int32_t ty = int32_t(std::clamp<long>(y, 0, nuv_desktop::Height() - 1));
        if (tx != at.x || ty != at.y)
            nuv_desktop::InjectPointerMove(tx, ty);
        return 0;
    });
}

void PhCtlKey(unsigned long cap, unsigned long sym, unsigned long flags) {
    PhKeyEvent_t data = {};
    data.key_flags = flags;
    data.key_cap = cap;
    data.key_sym = sym;
    Post(Ph_EV_KEY, 0, nullptr, 0, &data, sizeof data, Posted::Target::Focus);
}

void PhCtlPointerMove(int x, int y) {
    NoThrow([&] {
        EnsureDesktop();
        nuv_desktop::InjectPointerMove(x, y);
    });
}

void PhCtlButton(unsigned button, int down) {
    uint32_t desktopButton = button == Ph_BUTTON_SELECT ? 1 : button == Ph_BUTTON_ADJUST ? 2 : 3;
    NoThrow([&] {
        EnsureDesktop();
        nuv_desktop::InjectButton(desktopButton, down != 0);
    });
}

void PhCtlExpose(const PhRect_t* rects, int count) {
    Post(Ph_EV_EXPOSE, 0, rects, count, nullptr, 0, Posted::Target::Front);
}

void PhCtlWmEvent(unsigned subtype, long word) {
    PhWmEvent_t data = {{word, 0, 0, 0}};
    Post(Ph_EV_WM, static_cast<unsigned short>(subtype), nullptr, 0, &data, sizeof data,
         Posted::Target::Front);
}

void PhCtlWindowEvent(unsigned long flag, unsigned long state, int x, int y) {
    auto* notice = new (std::nothrow) WindowNotice{};
    if (notice) {
        notice->event.event_f = flag;
        notice->event.state_f = state;
        notice->event.pos = {short(x), short(y)};
        notice->event.input_group = 1;
    }
    if (notice && PhCtlPost(DeliverWindowNotice, notice) != 0)
        delete notice;
}

void PhCtlSync(void) {
    RunOnLoop([] {}, 0);
}

int PhCtlCursorShown(void) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    PtWidget* w = FrontWindow();
    return w && w->cursorType != Ph_CURSOR_NONE;
}

int PhCtlWindowArea(int* x, int* y, int* width, int* height) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    PtWidget* w = FrontWindow();
    if (!w)
        return -1;
    *x = w->pos.x;
    *y = w->pos.y;
    *width = w->dim.w;
    *height = w->dim.h;
    return 0;
}
