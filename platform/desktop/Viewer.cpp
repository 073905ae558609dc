// The X11 viewer: one thread that owns its own connection, shows the
// composed desktop about 60 times a second and turns the window's input
// into desktop events.

#include "platform/desktop/Desktop.h"
#include "platform/desktop/Viewer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// For LockDisplay, after the C++ headers: it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace nuv_desktop {
namespace {

struct Control {
    std::atomic<bool> stop{false};
};

struct ViewerSlot {
    std::mutex lock;
    std::thread thread;
    std::thread stopping; // stopped from its own thread, joined by the next caller
    std::shared_ptr<Control> control;
    int enabled = -1; // -1: as the environment says
    std::string title = "NuvLib desktop";
};

ViewerSlot& V() {
    static ViewerSlot* slot = new ViewerSlot; // may be used by a detached thread at exit
    return *slot;
}

// The pointer as the viewer draws it, its hot spot at the upper left: X
// outline, o fill, blank clear.
constexpr const char* kPointer[] = {
    "X",        "XX",       "XoX",       "XooX",       "XoooX",       "XooooX",
    "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXXX", "XooXooX",
    "XoX XooX", "XX  XooX", "X    XooX", "     XooX",  "      XX",
};

// Draws the pointer into a w x h screen at its position, when it shows.
void DrawPointer(std::vector<uint32_t>& screen, int32_t w, int32_t h) {
    if (!PointerVisible())
        return;
    const PointerState p = Pointer();
    for (int32_t row = 0; row < int32_t(std::size(kPointer)); ++row)
        for (int32_t col = 0; kPointer[row][col]; ++col) {
            const char c = kPointer[row][col];
            const int32_t x = p.x + col, y = p.y + row;
            if (c != ' ' && x < w && y < h)
                screen[size_t(y) * size_t(w) + size_t(x)] = c == 'X' ? 0x000000 : 0xFFFFFF;
        }
}

int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Xlib's default handling of a lost connection ends the process, first in
// the process-wide handler and then in the display's exit handler. For the
// viewer's display both return, so that only the viewer ends; any other
// connection keeps the handler it had.
std::atomic<Display*> viewerDisplay{nullptr};
XIOErrorHandler otherIOError = nullptr;

int IOError(Display* display) {
    if (display == viewerDisplay.load())
        return 0;
    return otherIOError ? otherIOError(display) : 0;
}

void HandleConnectionLoss(Display* display, XIOErrorExitHandler lost, void* user) {
    static std::once_flag installed;
    std::call_once(installed, [] { otherIOError = XSetIOErrorHandler(IOError); });
    viewerDisplay = display;
    XSetIOErrorExitHandler(display, lost, user);
}

class ViewerWindow {
  public:
    explicit ViewerWindow(Display* display, std::string name)
        : d_(display), name_(std::move(name)) {
        HandleConnectionLoss(d_, ConnectionLost, this);
    }
    ~ViewerWindow() {
        if (image_) {
            XDestroyImage(image_); // frees the pixels too
        }
        if (window_ && !lost_)
            XDestroyWindow(d_, window_);
        XCloseDisplay(d_); // sends nothing once the connection is lost
        viewerDisplay = nullptr;
    }

    void Open(const std::string& title) {
        int screen = DefaultScreen(d_);
        visual_ = DefaultVisual(d_, screen);
        depth_ = DefaultDepth(d_, screen);
        width_ = std::max(Width(), 1);
        height_ = std::max(Height(), 1);
        window_ = XCreateSimpleWindow(d_, RootWindow(d_, screen), 0, 0, unsigned(width_),
                                      unsigned(height_), 0, BlackPixel(d_, screen),
                                      BlackPixel(d_, screen));
        XStoreName(d_, window_, title.c_str());
        // The desktop's own pointer is drawn in the picture instead of X's.
        char blank = 0;
        Pixmap none = XCreateBitmapFromData(d_, window_, &blank, 1, 1);
        XColor black = {};
        Cursor invisible = XCreatePixmapCursor(d_, none, none, &black, &black, 0, 0);
        XDefineCursor(d_, window_, invisible);
        XFreeCursor(d_, invisible);
        XFreePixmap(d_, none);
        XSelectInput(d_, window_,
                     KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                         PointerMotionMask | ExposureMask | StructureNotifyMask);
        deleteViewerWindow = XInternAtom(d_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d_, window_, &deleteViewerWindow, 1);
        // Held keys then repeat as presses without releases in between.
        XkbSetDetectableAutoRepeat(d_, True, nullptr);
        XMapWindow(d_, window_);
        XFlush(d_);
    }

    void Run(const Control& control) {
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now();
        while (!control.stop.load() && !lost_) {
            while (!lost_ && XPending(d_) && !control.stop.load()) {
                XEvent event;
                XNextEvent(d_, &event);
                Handle(event);
            }
            auto now = Clock::now();
            if (now >= next) {
                Refresh();
                next = now + std::chrono::milliseconds(16);
            }
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            pollfd fd = {ConnectionNumber(d_), POLLIN, 0};
            poll(&fd, 1, int(std::max<long long>(wait, 1)));
        }
        if (lost_)
            std::printf("Desktop viewer: lost the X display %s, the desktop plays on\n",
                        name_.c_str());
    }

    bool Lost() const { return lost_; }

  private:
    // Called by Xlib once the connection has failed; from then on every
    // call on the display returns at once. Xlib released the display's lock
    // before calling and the call it returns to releases it again: take it
    // back so that the lock stays balanced.
    static void ConnectionLost(Display* display, void* self) {
        static_cast<ViewerWindow*>(self)->lost_ = true;
        LockDisplay(display);
    }

    void Handle(XEvent& event) {
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(d_, window_, RevertToParent, CurrentTime);
            break;
        case KeyPress:
        case KeyRelease: {
            KeySym sym = NoSymbol;
            char text[8];
            XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
            KeySym cap = XLookupKeysym(&event.xkey, 0);
            InjectKey(uint32_t(sym), uint32_t(cap), event.xkey.keycode, event.type == KeyPress);
            break;
        }
        case MotionNotify:
            InjectPointerMove(event.xmotion.x, event.xmotion.y);
            break;
        case ButtonPress:
        case ButtonRelease: {
            PointerState p = Pointer();
            if (p.x != event.xbutton.x || p.y != event.xbutton.y)
                InjectPointerMove(event.xbutton.x, event.xbutton.y);
            InjectButton(event.xbutton.button, event.type == ButtonPress);
            break;
        }
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteViewerWindow)
                InjectCloseRequest();
            break;
        default:
            break;
        }
    }

    void Refresh() {
        int32_t w, h;
        std::vector<uint32_t> pixels = ReadScreen(&w, &h);
        if (pixels.empty() || lost_)
            return;
        DrawPointer(pixels, w, h);
        if (w != width_ || h != height_) {
            width_ = w;
            height_ = h;
            XResizeWindow(d_, window_, unsigned(w), unsigned(h));
        }
        if (!image_ || image_->width != w || image_->height != h) {
            if (image_)
                XDestroyImage(image_);
            char* data = static_cast<char*>(std::calloc(size_t(w) * size_t(h), 4));
            image_ = XCreateImage(d_, visual_, unsigned(depth_), ZPixmap, 0, data, unsigned(w),
                                  unsigned(h), 32, 0);
            if (!image_) {
                std::free(data);
                return;
            }
        }
        bool direct = image_->bits_per_pixel == 32 && visual_->red_mask == 0xFF0000 &&
                      visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF &&
                      image_->byte_order == LSBFirst;
        if (direct) {
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(image_->data + size_t(y) * size_t(image_->bytes_per_line),
                            pixels.data() + size_t(y) * size_t(w), size_t(w) * 4);
        } else {
            // Any other TrueColor layout: place each component by its mask.
            unsigned long masks[3] = {visual_->red_mask, visual_->green_mask, visual_->blue_mask};
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
                    unsigned long out = 0;
                    for (int c = 0; c < 3; ++c) {
                        unsigned long mask = masks[c];
                        int shift = Shift(mask);
                        unsigned long bits = mask >> shift;
                        unsigned long v = (p >> (16 - 8 * c)) & 0xFF;
                        out |= ((v * bits + 127) / 255) << shift;
                    }
                    XPutPixel(image_, x, y, out);
                }
        }
        XPutImage(d_, window_, DefaultGC(d_, DefaultScreen(d_)), image_, 0, 0, 0, 0, unsigned(w),
                  unsigned(h));
        XFlush(d_);
    }

    Display* d_;
    std::string name_;
    bool lost_ = false;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    ::Window window_ = 0;
    Atom deleteViewerWindow = 0;
    XImage* image_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

} // namespace

std::string ViewerTitle() {
    std::lock_guard<std::mutex> guard(V().lock);
    return V().title;
}

void SetViewerTitle(const std::string& title) {
    std::lock_guard<std::mutex> guard(V().lock);
    V().title = title;
}

void SetViewerEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(V().lock);
    V().enabled = enabled;
}

bool ViewerEnabled() {
    std::lock_guard<std::mutex> guard(V().lock);
    if (V().enabled >= 0)
        return V().enabled > 0;
    const char* value = std::getenv("NUV_DESKTOP_VIEWER");
    return value && value[0] && std::strcmp(value, "0") != 0;
}

namespace {

// Joins a viewer that was stopped from its own thread, unless called there.
void JoinStopped(std::unique_lock<std::mutex>& guard) {
    if (!V().stopping.joinable() || V().stopping.get_id() == std::this_thread::get_id())
        return;
    std::thread stopped = std::move(V().stopping);
    guard.unlock();
    stopped.join();
    guard.lock();
}

// A viewer whose connection was lost ends by itself, unless it is being
// stopped already: nobody need wait for it.
void EndLostViewer() {
    std::lock_guard<std::mutex> guard(V().lock);
    if (V().thread.get_id() != std::this_thread::get_id())
        return;
    V().control.reset();
    V().thread.detach();
}

} // namespace

bool StartViewer(const std::string& title) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !name[0] || Width() == 0)
        return false;
    std::unique_lock<std::mutex> guard(V().lock);
    JoinStopped(guard);
    if (V().thread.joinable())
        return true;
    if (V().stopping.joinable())
        return false; // called from the viewer that is ending
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    V().title = title;
    auto control = std::make_shared<Control>();
    V().control = control;
    V().thread = std::thread([display, control, title, server = std::string(name)] {
        ViewerWindow window(display, server);
        window.Open(title);
        window.Run(*control);
        if (window.Lost())
            EndLostViewer();
    });
    return true;
}

void StopViewer() {
    std::unique_lock<std::mutex> guard(V().lock);
    JoinStopped(guard);
    if (!V().thread.joinable())
        return;
    V().control->stop = true;
    V().control.reset();
    std::thread thread = std::move(V().thread);
    // From the viewer's own thread (an input sink that ends the desktop),
    // the thread ends once the sink returns; the next caller joins it.
    if (thread.get_id() == std::this_thread::get_id()) {
        V().stopping = std::move(thread);
        return;
    }
    guard.unlock();
    thread.join();
}

bool ViewerRunning() {
    std::lock_guard<std::mutex> guard(V().lock);
    return V().thread.joinable();
}

} // namespace nuv_desktop
