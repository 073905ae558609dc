#include "WindowServer.h"

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Keyboard.h"
#include "Screen.h"
#include "platform/desktop/Desktop.h"

namespace {

constexpr int32 kTabHeight = 18;
constexpr uint32 kDesktopColor = 0x336699;
constexpr uint32 kTabColor = 0xffcc00;
constexpr uint32 kTitleColor = 0x000000;
constexpr int32 kTitleInset = 6; // from the tab's ends to its title

bool IsEmpty(const clipping_rect& r) {
    return r.right < r.left || r.bottom < r.top;
}

clipping_rect Intersect(const clipping_rect& a, const clipping_rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// from minus cut, as up to four rectangles per piece.
Rects Subtract(const Rects& from, const clipping_rect& cut) {
    Rects out;
    for (const clipping_rect& r : from) {
        clipping_rect i = Intersect(r, cut);
        if (IsEmpty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back({r.left, r.top, r.right, i.top - 1});
        if (i.bottom < r.bottom)
            out.push_back({r.left, i.bottom + 1, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back({r.left, i.top, i.left - 1, i.bottom});
        if (i.right < r.right)
            out.push_back({i.right + 1, i.top, r.right, i.bottom});
    }
    return out;
}

Rects SubtractAll(Rects from, const Rects& cuts) {
    for (const clipping_rect& cut : cuts)
        from = Subtract(from, cut);
    return from;
}

Rects IntersectAll(const Rects& a, const Rects& b) {
    Rects out;
    for (const clipping_rect& x : a)
        for (const clipping_rect& y : b) {
            clipping_rect i = Intersect(x, y);
            if (!IsEmpty(i))
                out.push_back(i);
        }
    return out;
}

bool Same(const Rects& a, const Rects& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const clipping_rect& x, const clipping_rect& y) {
                                                  return x.left == y.left && x.top == y.top &&
                                                         x.right == y.right && x.bottom == y.bottom;
                                              });
}

clipping_rect Bounding(const Rects& rects) {
    clipping_rect b = rects.front();
    for (const clipping_rect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

uint32 Rgb(rgb_color c) {
    return uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
}

// The title in a window's tab, as one-pixel rectangles of ink.
Rects TitleInk(const clipping_rect& content, const std::vector<uint8_t>& ink, int32 width,
               int32 height) {
    const int32 left = content.left + kTitleInset,
                top = content.top - kTabHeight + (kTabHeight - height) / 2;
    Rects pixels;
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            if (ink[size_t(y) * size_t(width) + size_t(x)])
                pixels.push_back({left + x, top + y, left + x, top + y});
    return pixels;
}

// The tab sits at the content's upper left, as wide as its title needs
// (never wider than the window).
clipping_rect TabOf(const clipping_rect& content, int32 titleWidth) {
    return {content.left, content.top - kTabHeight,
            std::min(content.right, content.left + 2 * kTitleInset + titleWidth - 1),
            content.top - 1};
}

// Fills the rectangles with 0xRRGGBB in the frame buffer's format, through
// the system palette at depth 8.
void Paint(const Rects& rects, uint32 rgb) {
    nuv_desktop::LockGuard guard;
    uint8* fb = nuv_desktop::FrameBuffer();
    if (!fb)
        return;
    const int32 depth = nuv_desktop::Depth();
    const int32 bpr = nuv_desktop::BytesPerRow();
    const clipping_rect screen = {0, 0, nuv_desktop::Width() - 1, nuv_desktop::Height() - 1};
    const uint32 r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    uint32 pixel = rgb;
    if (depth == 8)
        pixel = BScreen().IndexForColor(uint8(r), uint8(g), uint8(b));
    else if (depth == 15)
        pixel = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    else if (depth == 16)
        pixel = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    for (const clipping_rect& raw : rects) {
        const clipping_rect c = Intersect(raw, screen);
        for (int32 y = c.top; y <= c.bottom; ++y) {
            uint8* row = fb + size_t(y) * size_t(bpr);
            for (int32 x = c.left; x <= c.right; ++x) {
                if (depth == 8) {
                    row[x] = uint8(pixel);
                } else if (depth == 32) {
                    std::memcpy(row + 4 * x, &pixel, 4);
                } else {
                    const uint16 p = uint16(pixel);
                    std::memcpy(row + 2 * x, &p, 2);
                }
            }
        }
    }
}

color_space FormatOf(int32 depth) {
    switch (depth) {
    case 8:
        return B_CMAP8;
    case 15:
        return B_RGB15;
    case 16:
        return B_RGB16;
    default:
        return B_RGB32;
    }
}

void DeliverInput(const nuv_desktop::InputEvent& event, void*) {
    WindowServer& server = WindowServer::Get();
    if (event.kind == nuv_desktop::EventKind::CloseRequest) {
        BWindow* front = nullptr;
        server.Run([&] { front = server.FrontWindow(); });
        if (front)
            front->PostMessage(B_QUIT_REQUESTED);
        return;
    }
    if (event.kind != nuv_desktop::EventKind::KeyDown &&
        event.kind != nuv_desktop::EventKind::KeyUp)
        server.Run([&] { server.PointerMoved(); });
}

} // namespace

WindowServer& WindowServer::Get() {
    // Lives until the process ends: windows may outlast static destructors.
    // Without memory for it, as without its thread, the program cannot go on.
    static WindowServer* server =
        bekits::NoThrow<WindowServer*>(nullptr, [] { return new WindowServer; });
    if (server == nullptr) {
        std::fprintf(stderr, "bekits: the window server has no memory to start\n");
        std::_Exit(1);
    }
    return *server;
}

WindowServer::WindowServer() {
    // No window can be served without the server's thread: as a program
    // whose app_server is not there, the program cannot go on.
    if (pthread_create(&thread, nullptr, sLoop, this) != 0) {
        std::fprintf(stderr, "bekits: the window server cannot start its thread\n");
        std::_Exit(1);
    }
    pthread_detach(thread);
    // BEKITS_DESKTOP=WIDTHxHEIGHTxDEPTH picks the desktop mode, for a
    // program that does not set it.
    if (const char* mode = std::getenv("BEKITS_DESKTOP")) {
        int32 w, h, d;
        if (std::sscanf(mode, "%dx%dx%d", &w, &h, &d) == 3 && w > 0 && h > 0 &&
            (d == 8 || d == 15 || d == 16 || d == 32)) {
            deskWidth = w;
            deskHeight = h;
            deskDepth = d;
        }
    }
}

void* WindowServer::sLoop(void* server) {
    static_cast<WindowServer*>(server)->Loop();
    return nullptr;
}

void WindowServer::Loop() {
    for (;;) {
        Request* request;
        {
            std::unique_lock<std::mutex> guard(queueLock);
            queueChanged.wait(guard, [this] { return !queue.empty(); });
            request = queue.front();
            queue.pop_front();
        }
        {
            std::unique_lock<std::recursive_mutex> guard(state);
            serving = &guard;
            bekits::NoThrow(false, [&] {
                (*request->fn)();
                return true;
            });
            serving = nullptr;
        }
        if (request->posted) {
            delete request;
            continue;
        }
        std::lock_guard<std::mutex> guard(queueLock);
        request->done = true;
        queueChanged.notify_all();
    }
}

void WindowServer::RunFunction(const std::function<void()>& fn) {
    if (pthread_equal(pthread_self(), thread)) {
        fn();
        return;
    }
    Request request = {&fn, false, false, {}};
    std::unique_lock<std::mutex> guard(queueLock);
    queue.push_back(&request);
    queueChanged.notify_all();
    queueChanged.wait(guard, [&] { return request.done; });
}

void WindowServer::PostFunction(std::function<void()> fn) {
    std::unique_ptr<Request> request(new Request{nullptr, false, true, std::move(fn)});
    request->fn = &request->own;
    std::lock_guard<std::mutex> guard(queueLock);
    queue.push_back(request.get());
    request.release();
    queueChanged.notify_all();
}

void WindowServer::WaitUnlocked(const std::function<void()>& wait) {
    if (serving)
        serving->unlock();
    wait();
    if (serving)
        serving->lock();
}

void WindowServer::Configure(int32 width, int32 height, int32 depth) {
    nuv_desktop::Configure(width, height, depth);
    ++modeSerial;
    if (depth == 8) {
        uint32 palette[256];
        BScreen screen;
        for (int32 i = 0; i < 256; ++i)
            palette[i] = Rgb(screen.ColorForIndex(uint8(i)));
        nuv_desktop::SetPalette(0, 256, palette);
    }
    background.clear();
}

void WindowServer::EnsureDesktop() {
    if (configured)
        return;
    configured = true;
    Configure(deskWidth, deskHeight, deskDepth);
    nuv_desktop::SetInputSink(DeliverInput, nullptr);
    StartScript();
}

bool WindowServer::SetDesktopMode(int32 width, int32 height, int32 depth) {
    if (depth != 8 && depth != 15 && depth != 16 && depth != 32)
        return false;
    deskWidth = width;
    deskHeight = height;
    deskDepth = depth;
    if (!configured) {
        EnsureDesktop();
        return true;
    }
    if (screen)
        return true; // taken when the full-screen mode is left
    for (BWindow* w : windows)
        if (w->directConnected)
            Deliver(static_cast<BDirectWindow*>(w), B_DIRECT_STOP, {});
    Configure(width, height, depth);
    Update();
    return true;
}

bool WindowServer::Visible(const BWindow* window) const {
    return window->shown && window->workspace == workspace && !(screen && screen->shown);
}

void WindowServer::Deliver(BDirectWindow* window, uint32 how, const Rects& clip) {
    // The clip list lies inline, after the record.
    const size_t extra = clip.size() > 1 ? clip.size() - 1 : 0;
    auto* info = static_cast<direct_buffer_info*>(
        std::calloc(1, sizeof(direct_buffer_info) + extra * sizeof(clipping_rect)));
    direct_buffer_info fallback = {};
    const size_t count = info ? clip.size() : 0; // out of memory: nothing visible
    if (!info)
        info = &fallback;
    const clipping_rect bounds = window->content;
    uint32 state = how;
    if (how != B_DIRECT_STOP) {
        const clipping_rect& last = window->lastBounds;
        if (how == B_DIRECT_START)
            state |= B_BUFFER_RESET | B_CLIPPING_MODIFIED;
        if (!Same(clip, window->visible))
            state |= B_CLIPPING_MODIFIED;
        if (bounds.left != last.left || bounds.top != last.top)
            state |= B_BUFFER_MOVED;
        if (bounds.right - bounds.left != last.right - last.left ||
            bounds.bottom - bounds.top != last.bottom - last.top)
            state |= B_BUFFER_RESIZED;
        if (window->lastMode != modeSerial) {
            info->driver_state = B_MODE_CHANGED;
            state |= B_BUFFER_RESET;
        }
    }
    info->buffer_state = direct_buffer_state(state);
    info->bits = nuv_desktop::FrameBuffer();
    info->bytes_per_row = nuv_desktop::BytesPerRow();
    const int32 depth = nuv_desktop::Depth();
    info->bits_per_pixel = depth == 15 ? 16 : uint32(depth);
    info->pixel_format = FormatOf(depth);
    info->layout = B_BUFFER_NONINTERLEAVED;
    info->orientation = B_BUFFER_TOP_TO_BOTTOM;
    info->window_bounds = bounds;
    info->clip_list_count = uint32(count);
    info->clip_bounds = count > 0 ? Bounding(clip) : clipping_rect{0, 0, -1, -1};
    for (size_t i = 0; i < count; ++i)
        info->clip_list[i] = clip[i];
    if (window->daemon >= 0) {
        window->pending = info;
        release_sem(window->ask);
        WaitUnlocked([window] { acquire_sem(window->answered); });
    } else {
        window->DirectConnected(info);
    }
    if (info != &fallback)
        std::free(info);
    window->directConnected = how != B_DIRECT_STOP;
    window->visible = clip;
    if (how != B_DIRECT_STOP) {
        window->lastBounds = bounds;
        window->lastMode = modeSerial;
    }
}

void WindowServer::Update() {
    EnsureDesktop();
    const bool fullScreen = screen && screen->shown && screen->workspace == workspace;
    const clipping_rect whole = {0, 0, nuv_desktop::Width() - 1, nuv_desktop::Height() - 1};

    // Front to back: each layer hides what lies behind it.
    Rects occluders;
    std::vector<Rects> coverParts(covers.size());
    for (size_t i = covers.size(); i-- > 0;) {
        coverParts[i] = SubtractAll({Intersect(covers[i].frame, whole)}, occluders);
        occluders.push_back(covers[i].frame);
    }
    std::vector<Rects> next(windows.size()), tabs(windows.size()), titles(windows.size());
    for (size_t i = windows.size(); i-- > 0;) {
        BWindow* w = windows[i];
        if (w->fullScreen || !Visible(w) || fullScreen)
            continue;
        int32_t titleWidth, titleHeight;
        const std::vector<uint8_t> ink =
            nuv_desktop::RenderText(w->title, &titleWidth, &titleHeight);
        const clipping_rect tab = TabOf(w->content, titleWidth);
        titles[i] = TitleInk(w->content, ink, titleWidth, titleHeight);
        next[i] = SubtractAll({Intersect(w->content, whole)}, occluders);
        tabs[i] = SubtractAll({Intersect(tab, whole)}, occluders);
        occluders.push_back(w->content);
        occluders.push_back(tab);
    }
    const Rects desk = fullScreen ? Rects() : SubtractAll({whole}, occluders);

    // Shrink first: after this no direct window draws outside what stays
    // visible, so painting cannot meet its writes.
    std::vector<Rects> before(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        BWindow* w = windows[i];
        before[i] = w->visible;
        if (!w->direct || !w->directConnected)
            continue;
        auto* d = static_cast<BDirectWindow*>(w);
        if (!Visible(w) || fullScreen) {
            Deliver(d, B_DIRECT_STOP, {});
        } else {
            Rects kept = IntersectAll(w->visible, next[i]);
            if (!Same(kept, w->visible))
                Deliver(d, B_DIRECT_MODIFY, kept);
        }
    }

    if (!fullScreen) {
        Paint(SubtractAll(desk, background), kDesktopColor);
        for (size_t i = 0; i < covers.size(); ++i)
            Paint(coverParts[i], covers[i].rgb);
        for (size_t i = 0; i < tabs.size(); ++i) {
            Paint(tabs[i], kTabColor);
            Paint(IntersectAll(titles[i], tabs[i]), kTitleColor);
        }
    }
    background = desk;

    for (size_t i = 0; i < windows.size(); ++i) {
        BWindow* w = windows[i];
        if (w->fullScreen)
            continue;
        const Rects exposed = SubtractAll(next[i], before[i]);
        for (int32 c = 0; c < w->CountChildren() && !exposed.empty(); ++c) {
            BView* view = w->ChildAt(c);
            const Rects part = IntersectAll(exposed, {ViewOnScreen(view)});
            if (part.empty())
                continue;
            Paint(part, Rgb(view->color));
            const clipping_rect b = Bounding(part);
            const clipping_rect origin = ViewOnScreen(view);
            const BRect update(float(b.left - origin.left), float(b.top - origin.top),
                               float(b.right - origin.left), float(b.bottom - origin.top));
            w->PostCall([w, view, update] {
                for (int32 k = 0; k < w->CountChildren(); ++k)
                    if (w->ChildAt(k) == view)
                        view->Draw(update);
            });
        }
        if (!w->direct) {
            w->visible = next[i];
            continue;
        }
        if (!Visible(w) || fullScreen)
            continue;
        auto* d = static_cast<BDirectWindow*>(w);
        if (!w->directConnected)
            Deliver(d, B_DIRECT_START, next[i]);
        else if (!Same(next[i], w->visible))
            Deliver(d, B_DIRECT_MODIFY, next[i]);
    }
}

clipping_rect WindowServer::ViewOnScreen(const BView* view) {
    std::lock_guard<std::recursive_mutex> guard(state);
    const BWindow* w = view->window;
    const clipping_rect content = w ? w->content : clipping_rect{0, 0, -1, -1};
    return {content.left + int32(view->frame.left), content.top + int32(view->frame.top),
            content.left + int32(view->frame.right), content.top + int32(view->frame.bottom)};
}

void WindowServer::Activate(BWindow* window) {
    if (window)
        coverActive = false;
    if (window == active)
        return;
    if (active) {
        BWindow* old = active;
        old->active = false;
        old->PostCall([old] { old->WindowActivated(false); });
    }
    active = window;
    if (window) {
        window->active = true;
        window->PostCall([window] { window->WindowActivated(true); });
    }
}

void WindowServer::ActivateFront() {
    if (!coverActive)
        Activate(FrontWindow());
}

BWindow* WindowServer::FrontWindow() {
    if (screen && screen->shown)
        return screen;
    for (size_t i = windows.size(); i-- > 0;)
        if (windows[i]->shown && windows[i]->workspace == workspace)
            return windows[i];
    return nullptr;
}

void WindowServer::AddWindow(BWindow* window) {
    EnsureDesktop();
    windows.push_back(window);
}

void WindowServer::RemoveWindow(BWindow* window) {
    // Shown only when the window is deleted without Quit or Hide.
    if (window->shown)
        HideWindow(window);
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    if (screen == window)
        screen = nullptr;
}

void WindowServer::ShowWindow(BWindow* window) {
    if (window->fullScreen) {
        ShowScreen(static_cast<BWindowScreen*>(window));
        return;
    }
    if (window->shown)
        return;
    window->shown = true;
    // The window comes to the front.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    windows.push_back(window);
    Update();
    if (Visible(window))
        Activate(window);
}

void WindowServer::HideWindow(BWindow* window) {
    if (window->fullScreen) {
        HideScreen(static_cast<BWindowScreen*>(window));
        return;
    }
    if (!window->shown)
        return;
    window->shown = false;
    if (active == window)
        Activate(nullptr);
    Update();
    if (!active)
        ActivateFront();
}

void WindowServer::TitleChanged() {
    Update();
}

void WindowServer::PlaceWindow(BWindow* window, clipping_rect content) {
    window->content = content;
    if (!window->shown)
        return;
    // A moved or resized direct window starts over with nothing visible, so
    // that everything it shows is exposed again.
    if (window->direct && window->directConnected && Visible(window))
        Deliver(static_cast<BDirectWindow*>(window), B_DIRECT_MODIFY, {});
    window->visible.clear();
    Update();
}

void WindowServer::EnterMode(BWindowScreen* s) {
    Configure(s->modeWidth, s->modeHeight, s->modeDepth);
    uint32 palette[256];
    for (int32 i = 0; i < 256; ++i)
        palette[i] = Rgb(s->colors[i]);
    nuv_desktop::SetPalette(0, 256, palette);
    s->PostCall([s] { s->Connect(); });
}

bool WindowServer::ScreenIsUp(const BWindowScreen* s) const {
    return s == screen && s->shown && s->workspace == workspace;
}

void WindowServer::Disconnect(BWindowScreen* s) {
    if (!s->connected)
        return;
    const sem_id done = create_sem(0, "screen disconnected");
    s->PostCall([s, done] {
        s->Disconnect();
        release_sem(done);
    });
    // A window whose loop has gone never answers: its flag says it is done.
    WaitUnlocked([&] {
        while (acquire_sem_etc(done, 1, B_RELATIVE_TIMEOUT, 50000) == B_TIMED_OUT) {
            std::lock_guard<std::recursive_mutex> guard(state);
            if (!s->connected)
                break;
        }
    });
    delete_sem(done);
}

void WindowServer::ShowScreen(BWindowScreen* s) {
    EnsureDesktop();
    if (s->shown)
        return;
    if (screen && screen != s)
        HideScreen(screen);
    s->shown = true;
    screen = s;
    if (s->workspace != workspace)
        return;
    Update(); // stops every direct window
    EnterMode(s);
    Activate(s);
}

void WindowServer::HideScreen(BWindowScreen* s) {
    if (!s->shown)
        return;
    const bool onScreen = s->workspace == workspace;
    if (onScreen)
        Disconnect(s);
    s->shown = false;
    screen = nullptr;
    if (active == s)
        Activate(nullptr);
    if (!onScreen)
        return;
    Configure(deskWidth, deskHeight, deskDepth);
    for (BWindow* w : windows)
        w->visible.clear();
    Update();
    ActivateFront();
}

void WindowServer::ScreenColors(BWindowScreen* s) {
    // The mode is up from EnterMode on, before the connection arrives: a
    // list set meanwhile must reach the display too.
    if (!ScreenIsUp(s))
        return;
    uint32 palette[256];
    for (int32 i = 0; i < 256; ++i)
        palette[i] = Rgb(s->colors[i]);
    nuv_desktop::SetPalette(0, 256, palette);
}

void WindowServer::SwitchWorkspace(uint32 to) {
    EnsureDesktop();
    if (to == workspace)
        return;
    const bool fullScreenHere = screen && screen->shown && screen->workspace == workspace;
    if (fullScreenHere)
        Disconnect(screen);
    Activate(nullptr);
    coverActive = false; // the workspace shown activates its own front window
    workspace = to;
    if (screen && screen->shown && screen->workspace == workspace) {
        for (BWindow* w : windows)
            if (w->direct && w->directConnected)
                Deliver(static_cast<BDirectWindow*>(w), B_DIRECT_STOP, {});
        EnterMode(screen);
        Activate(screen);
        return;
    }
    if (fullScreenHere)
        Configure(deskWidth, deskHeight, deskDepth);
    for (BWindow* w : windows)
        if (!w->directConnected)
            w->visible.clear();
    Update();
    ActivateFront();
}

void WindowServer::WithDirectAccessStopped(const std::function<void()>& fn) {
    std::vector<std::pair<BDirectWindow*, Rects>> stopped;
    for (BWindow* w : windows)
        if (w->direct && w->directConnected) {
            stopped.push_back({static_cast<BDirectWindow*>(w), w->visible});
            Deliver(stopped.back().first, B_DIRECT_STOP, {});
        }
    fn();
    for (const auto& [window, clip] : stopped)
        Deliver(window, B_DIRECT_START, clip);
}

int32 WindowServer::OpenCover(clipping_rect frame, uint32 rgb) {
    EnsureDesktop();
    covers.push_back({nextCover, frame, rgb});
    Update();
    // A window that opens takes activation, except from a full-screen mode.
    if (!(screen && ScreenIsUp(screen))) {
        Activate(nullptr);
        coverActive = true;
    }
    return nextCover++;
}

void WindowServer::MoveCover(int32 id, int32 left, int32 top) {
    for (Cover& c : covers)
        if (c.id == id) {
            c.frame = {left, top, left + (c.frame.right - c.frame.left),
                       top + (c.frame.bottom - c.frame.top)};
            background.clear(); // what the cover left is desktop again
        }
    Update();
}

void WindowServer::CloseCover(int32 id) {
    covers.erase(
        std::remove_if(covers.begin(), covers.end(), [id](const Cover& c) { return c.id == id; }),
        covers.end());
    background.clear();
    Update();
    if (covers.empty() && coverActive) {
        coverActive = false;
        ActivateFront();
    }
}

void WindowServer::PointerMoved() {
    const nuv_desktop::PointerState p = nuv_desktop::Pointer();
    const clipping_rect at = {p.x, p.y, p.x, p.y};
    std::vector<BWindow*> all = windows;
    if (screen)
        all.push_back(screen);
    for (BWindow* w : all) {
        const bool shownHere = w->fullScreen ? w->shown && w->workspace == workspace : Visible(w);
        for (int32 c = 0; c < w->CountChildren(); ++c) {
            BView* view = w->ChildAt(c);
            const clipping_rect r = ViewOnScreen(view);
            const bool inside = shownHere && !IsEmpty(Intersect(r, at)) &&
                                (w->fullScreen || !IntersectAll(w->visible, {at}).empty());
            if (!inside && !view->pointerInside)
                continue;
            const uint32 transit = inside == view->pointerInside
                                       ? B_INSIDE_VIEW
                                       : (inside ? B_ENTERED_VIEW : B_EXITED_VIEW);
            view->pointerInside = inside;
            const BPoint where(float(p.x - r.left), float(p.y - r.top));
            w->PostCall([w, view, where, transit] {
                for (int32 k = 0; k < w->CountChildren(); ++k)
                    if (w->ChildAt(k) == view)
                        view->MouseMoved(where, transit, nullptr);
            });
        }
    }
}
