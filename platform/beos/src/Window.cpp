// Interface Kit: windows and views, placed by the window server.

#include <algorithm>
#include <cstdio>

#include "Application.h"
#include "Layer.h"
#include "View.h"
#include "Window.h"
#include "WindowServer.h"
#include "platform/desktop/Desktop.h"

namespace {

// The message that runs a window's queued calls.
constexpr uint32 kWindowCall = BEKITS_CODE('_', 'W', 'C', 'L');

clipping_rect ContentOf(BRect frame) {
    return {int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)};
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type, uint32)
    : BLooper(title), frame(frame) {
    Init(title);
}

BWindow::BWindow(BRect frame, const char* title, window_look, window_feel, uint32, uint32)
    : BLooper(title), frame(frame) {
    Init(title);
}

void BWindow::Init(const char* name) {
    std::snprintf(title, sizeof title, "%s", name != nullptr ? name : "");
    running = false;
    hidden = true;
    content = ContentOf(frame);
    shown = false;
    active = false;
    workspace = 0;
    directConnected = false;
    direct = false;
    fullScreen = false;
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.AddWindow(this); });
    if (be_app != nullptr)
        be_app->AddWindow(this);
    // Made hidden and locked; the first Show gives the lock up.
    Lock();
}

bool BWindow::CheckLock(const char* call) {
    if (IsLocked())
        return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s: the window must be locked", call);
    debugger(message);
    return false;
}

BWindow::~BWindow() {
    if (be_app != nullptr)
        be_app->RemoveWindow(this);
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.RemoveWindow(this); });
    for (BView* view : children) {
        view->window = nullptr;
        delete view;
    }
}

void BWindow::StartLoop() {
    if (!running) {
        running = true;
        Run();
    }
}

void BWindow::Show() {
    const bool first = !running;
    StartLoop();
    __atomic_store_n(&hidden, false, __ATOMIC_RELAXED);
    WindowServer& server = WindowServer::Get();
    server.Post([this, &server] { server.ShowWindow(this); });
    if (first && IsLocked())
        Unlock();
}

void BWindow::Hide() {
    __atomic_store_n(&hidden, true, __ATOMIC_RELAXED);
    WindowServer& server = WindowServer::Get();
    server.Post([this, &server] { server.HideWindow(this); });
}

bool BWindow::IsHidden() const {
    return __atomic_load_n(&hidden, __ATOMIC_RELAXED);
}

void BWindow::Quit() {
    // Out of the application's list and off the screen first, so that
    // nobody finds a window on its way out.
    if (be_app != nullptr)
        be_app->RemoveWindow(this);
    Hide();
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.RemoveWindow(this); });
    BLooper::Quit();
}

void BWindow::Sync() {
    WindowServer::Get().Run([] {});
}

// The server reads the children under its state lock; changing them does
// not wait for the server, which may be waiting for this window's thread.
void BWindow::AddChild(BView* view) {
    if (!CheckLock("BWindow::AddChild"))
        return;
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    // Without memory the view stays out of the window.
    if (bekits::NoThrow(false, [&] {
            children.push_back(view);
            return true;
        }))
        view->window = this;
}

bool BWindow::RemoveChild(BView* view) {
    if (!CheckLock("BWindow::RemoveChild"))
        return false;
    bool found;
    {
        std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
        auto it = std::find(children.begin(), children.end(), view);
        found = it != children.end();
        if (found) {
            children.erase(it);
            view->window = nullptr;
            view->pointerInside = false;
        }
    }
    if (found)
        view->DetachedFromWindow();
    return found;
}

BView* BWindow::ChildAt(int32 index) const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return index >= 0 && size_t(index) < children.size() ? children[size_t(index)] : nullptr;
}

int32 BWindow::CountChildren() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return int32(children.size());
}

BRect BWindow::Frame() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return frame;
}

// The frame changes at once; the server places the window later.
void BWindow::MoveTo(float x, float y) {
    if (!CheckLock("BWindow::MoveTo"))
        return;
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> guard(server.State());
    frame = BRect(float(int32(x)), float(int32(y)), float(int32(x)) + frame.Width(),
                  float(int32(y)) + frame.Height());
    const clipping_rect placed = ContentOf(frame);
    server.Post([this, &server, placed] { server.PlaceWindow(this, placed); });
}

void BWindow::ResizeTo(float width, float height) {
    if (!CheckLock("BWindow::ResizeTo"))
        return;
    WindowServer& server = WindowServer::Get();
    std::lock_guard<std::recursive_mutex> guard(server.State());
    const float dw = float(int32(width)) - frame.Width(),
                dh = float(int32(height)) - frame.Height();
    frame.right = frame.left + float(int32(width));
    frame.bottom = frame.top + float(int32(height));
    // The views follow all sides at once, not when the server places the
    // window: one added after this call is already of the new size.
    for (BView* view : children) {
        view->frame.right += dw;
        view->frame.bottom += dh;
    }
    const clipping_rect placed = ContentOf(frame);
    server.Post([this, &server, placed] { server.PlaceWindow(this, placed); });
}

const char* BWindow::Title() const {
    return title;
}

void BWindow::SetTitle(const char* newTitle) {
    if (!CheckLock("BWindow::SetTitle"))
        return;
    WindowServer& server = WindowServer::Get();
    {
        std::lock_guard<std::recursive_mutex> guard(server.State());
        std::snprintf(title, sizeof title, "%s", newTitle != nullptr ? newTitle : "");
        nuv_desktop::SetViewerTitle(title);
    }
    server.Post([&server] { server.TitleChanged(); });
}

bool BWindow::IsActive() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return active;
}

void BWindow::WindowActivated(bool) {}

bool BWindow::QuitRequested() {
    return true;
}

void BWindow::PostCall(std::function<void()> fn) {
    {
        // A call there is no memory for is not made.
        std::lock_guard<std::mutex> guard(callLock);
        if (!bekits::NoThrow(false, [&] {
                calls.push_back(std::move(fn));
                return true;
            }))
            return;
    }
    PostMessage(kWindowCall);
}

void BWindow::DispatchMessage(BMessage* message) {
    if (message->what != kWindowCall) {
        BLooper::DispatchMessage(message);
        return;
    }
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> guard(callLock);
        if (calls.empty())
            return;
        fn = std::move(calls.front());
        calls.pop_front();
    }
    fn();
}

BView::BView(BRect frame, const char*, uint32 resizingMode, uint32)
    : frame(frame), resizingMode(resizingMode), color{255, 255, 255, 255}, window(nullptr),
      pointerInside(false) {}

BView::~BView() {
    if (window != nullptr)
        window->RemoveChild(this);
}

void BView::SetViewColor(rgb_color c) {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    color = c;
}

rgb_color BView::ViewColor() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return color;
}

BWindow* BView::Window() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return window;
}

BRect BView::Bounds() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return BRect(0, 0, frame.right - frame.left, frame.bottom - frame.top);
}

BRect BView::Frame() const {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return frame;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool) {
    if (BWindow* w = Window(); w && !w->CheckLock("BView::GetMouse"))
        return;
    const nuv_desktop::PointerState p = nuv_desktop::Pointer();
    const clipping_rect r = WindowServer::Get().ViewOnScreen(this);
    if (location != nullptr)
        *location = BPoint(float(p.x - r.left), float(p.y - r.top));
    // Desktop buttons 1, 2, 3 are left, middle, right.
    if (buttons != nullptr)
        *buttons = (p.buttons & 1 ? uint32(B_PRIMARY_MOUSE_BUTTON) : 0u) |
                   (p.buttons & 4 ? uint32(B_SECONDARY_MOUSE_BUTTON) : 0u) |
                   (p.buttons & 2 ? uint32(B_TERTIARY_MOUSE_BUTTON) : 0u);
}

void BView::Draw(BRect) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::DetachedFromWindow() {}
