#include "display/x11/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unistd.h>
#include <cstring>
#include <new>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Process.h"
#include "core/posix/LockSemaphore.h"
#include "display/Backend.h"

namespace {

// The visual FindMode chose and its depth in bits (not bits per pixel).
Visual* X_visual = nullptr;
int X_visualDepth = 0;

// The record's d_depth: the bits per pixel, except that a 15-bit visual
// (16 bits per pixel) keeps 15 so that the blit converts through pal15.
int32_t RecordDepth(int32_t bitsPerPixel) {
    return bitsPerPixel == 16 && X_visualDepth == 15 ? 15 : bitsPerPixel;
}

// The title in UTF-8: taken as it is when it is valid UTF-8, otherwise read
// as Latin-1, the encoding of the window's STRING name.
std::string Utf8Title(const char* title) {
    const auto* p = reinterpret_cast<const unsigned char*>(title);
    bool valid = true;
    for (size_t i = 0; valid && p[i];) {
        int follow = p[i] < 0x80         ? 0
                     : (p[i] >> 5) == 6  ? 1
                     : (p[i] >> 4) == 14 ? 2
                     : (p[i] >> 3) == 30 ? 3
                                         : -1;
        valid = follow >= 0;
        for (int k = 1; valid && k <= follow; k++)
            valid = (p[i + k] & 0xC0) == 0x80;
        i += follow + 1;
    }
    if (valid)
        return title;
    std::string utf8;
    for (size_t i = 0; p[i]; i++) {
        if (p[i] < 0x80) {
            utf8 += char(p[i]);
        } else {
            utf8 += char(0xC0 | p[i] >> 6);
            utf8 += char(0x80 | (p[i] & 0x3F));
        }
    }
    return utf8;
}

// What today's window managers and task lists read: the name in UTF-8 and
// the process, so that the window can be matched to it.
void SetNetWMProperties(Display* display, Window w, const char* title) {
    const std::string name = Utf8Title(title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, w, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    const long pid = getpid();
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

// The connection lock as this thread holds it: which screen's, how often.
thread_local const Nuv_XScreen* heldBy = nullptr;
thread_local int heldCount = 0;

// Key repeat is a setting of the whole X display, which outlives the game:
// when Show turned it off, every way the process ends turns it on again.
// A connection of its own does it, so that it neither waits for nor
// disturbs a thread using the screen's, which may even be lost.
std::atomic<bool> repeatTurnedOff{false};
char repeatDisplayName[256];

void RestoreKeyRepeat() {
    if (!repeatTurnedOff.exchange(false)) {
        return;
    }
    if (Display* d = XOpenDisplay(repeatDisplayName)) {
        XAutoRepeatOn(d);
        XCloseDisplay(d);
    }
}

// The signals whose default action ends the process, sent from outside or
// by a timer or a closed pipe, that the game leaves at their default end the
// process, by the same signal, once the input thread has restored the key
// repeat (a signal handler cannot use Xlib). A crash's signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) would only come again
// after a handler returns, and are left alone.
const int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE,   SIGALRM,
                              SIGTERM, SIGUSR1,   SIGUSR2, SIGSTKFLT, SIGIO,
                              SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ,   SIGPWR};

template <typename Each> void ForEachEndingSignal(Each each) {
    for (int number : kEndingSignals) {
        each(number);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; number++) {
        each(number);
    }
}

std::atomic<int> pendingSignal{0};
// By signal number: the library put NoteSignal there.
bool signalTaken[NSIG];

// The ones the system repeats by itself: at each write to a closed pipe, at
// each period of a timer.
bool Repeats(int number) {
    return number == SIGPIPE || number == SIGALRM || number == SIGVTALRM || number == SIGPROF;
}

// A second signal while the first waits ends the process at once, should
// the input thread be stuck; one the system repeats only waits its turn.
void NoteSignal(int number) {
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, number) || Repeats(number)) {
        return;
    }
    signal(number, SIG_DFL);
    raise(number);
}

bool HandlerIs(int number, void (*handler)(int)) {
    struct sigaction current;
    return sigaction(number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == handler;
}

void TakeEndingSignals() {
    ForEachEndingSignal([](int number) {
        signalTaken[number] = false;
        if (HandlerIs(number, SIG_DFL)) {
            struct sigaction note = {};
            note.sa_handler = NoteSignal;
            note.sa_flags = SA_RESTART;
            sigemptyset(&note.sa_mask);
            signalTaken[number] = sigaction(number, &note, nullptr) == 0;
        }
    });
}

// Only where the handler is still the library's: one the game set since
// stays.
void GiveBackEndingSignals() {
    ForEachEndingSignal([](int number) {
        if (signalTaken[number] && HandlerIs(number, NoteSignal)) {
            signal(number, SIG_DFL);
        }
        signalTaken[number] = false;
    });
}

// Xlib ends the process when the connection breaks; the game gets a line
// and a failure status first.
int ConnectionLost(Display*) {
    std::printf("Lost the connection to the X display\n");
    Nuv_ExitProcess(1);
}

} // namespace

void Nuv_XScreen::EndOnPendingSignal() {
    const int number = pendingSignal.load();
    if (number == 0) {
        return;
    }
    RestoreKeyRepeat();
    std::fflush(nullptr);
    signal(number, SIG_DFL);
    raise(number);
}

Nuv_XScreen::Nuv_XScreen(const char* title, int32_t width, int32_t height, int32_t depth)
    : thread(0), colormap(0), width(width), height(height), image(nullptr), gc(nullptr),
      reqdepth(depth), window(0), running(false) {
    sem_init(&sem, 0, 1);
    XSetIOErrorHandler(ConnectionLost);
    display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        std::printf("Couldn not open display [%s]\n", name ? name : "");
        Nuv_ExitProcess(1);
    }
    screen = DefaultScreen(display);
    wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    X_visual = FindMode(screen);
    if (!X_visual) {
        std::printf("Unsupported visual\n");
        Nuv_ExitProcess(1);
    }
    colormap = XCreateColormap(display, RootWindow(display, screen), X_visual, AllocNone);
    window = CreateWindow(title);
    const Cursor cursor = window ? CreateNullCursor(display, window) : None;
    if (cursor == None) {
        failed = true;
        return;
    }
    XDefineCursor(display, window, cursor);
    XGCValues values;
    values.graphics_exposures = False;
    gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    if (!gc) {
        failed = true;
        return;
    }
    XStoreName(display, window, title);
    CreateBuffers();
}

// A depth-32 visual whose colour masks leave bits over has alpha there,
// which the converted pixels leave 0: a compositing manager would show the
// window transparent. Such a visual is taken only when nothing else is.
static bool HasAlpha(const XVisualInfo& info) {
    return info.depth == 32 && (info.red_mask | info.green_mask | info.blue_mask) != 0xFFFFFFFFul;
}

Visual* Nuv_XScreen::FindMode(int32_t screen) {
    static const int depths[] = {8, 16, 15, 32, 24, 32};
    const int last = sizeof depths / sizeof depths[0] - 1;
    XVisualInfo info;
    bool found = false;
    for (int i = 0; i <= last && !found; i++) {
        depth = depths[i];
        found = XMatchVisualInfo(display, screen, depth, TrueColor, &info) &&
                (i == last || !HasAlpha(info));
    }
    if (!found) {
        std::printf("Unable to find visual setting\n");
        Nuv_ExitProcess(1);
    }
    X_visualDepth = info.depth;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    if (formats) {
        for (int i = 0; i < count; i++) {
            if (formats[i].depth == depth) {
                depth = formats[i].bits_per_pixel;
                break;
            }
        }
        XFree(formats);
    }
    // An 8-bit TrueColor display takes its pixel values from pal8.
    if (depth == 8) {
        Nuv_ScreenSetPal8Channels(info.red_mask, info.green_mask, info.blue_mask);
    } else {
        Nuv_ScreenSetPal8Channels(0, 0, 0);
    }
    return info.visual;
}

Window Nuv_XScreen::CreateWindow(const char* title) {
    XSetWindowAttributes attributes;
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask;
    Window w =
        XCreateWindow(display, RootWindow(display, screen), 40, 40, width, height, 0, X_visualDepth,
                      InputOutput, X_visual, CWBorderPixel | CWEventMask | CWColormap, &attributes);

    char* name = const_cast<char*>(title);
    XTextProperty textName;
    if (!XStringListToTextProperty(&name, 1, &textName)) {
        XDestroyWindow(display, w);
        return 0;
    }

    // The hints live here rather than in Xlib's allocations, which could
    // fail.
    XSizeHints size = SizeHints(width, height);

    XWMHints wm = {};
    wm.flags = InputHint | WindowGroupHint;
    wm.input = True;
    wm.window_group = w;

    XClassHint classHint;
    classHint.res_name = name;
    classHint.res_class = name;

    XSetWMProtocols(display, w, &wm_delete, 1);
    XSetWMProperties(display, w, &textName, &textName, &name, 1, &size, &wm, &classHint);
    SetNetWMProperties(display, w, title);
    XFlush(display);

    XFree(textName.value);
    return w;
}

// The window manager keeps the window at exactly this size.
XSizeHints Nuv_XScreen::SizeHints(int32_t w, int32_t h) {
    XSizeHints size = {};
    size.flags = PSize | PMinSize | PMaxSize;
    size.min_width = size.max_width = size.base_width = w;
    size.min_height = size.max_height = size.base_height = h;
    return size;
}

Cursor Nuv_XScreen::CreateNullCursor(Display* display, Window window) {
    Pixmap pixmap = XCreatePixmap(display, window, 1, 1, 1);
    XGCValues values;
    values.function = GXclear;
    GC clearGC = XCreateGC(display, pixmap, GCFunction, &values);
    if (!clearGC) {
        XFreePixmap(display, pixmap);
        return None;
    }
    XFillRectangle(display, pixmap, clearGC, 0, 0, 1, 1);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display, pixmap);
    XFreeGC(display, clearGC);
    return cursor;
}

void Nuv_XScreen::CreateBuffers() {
    // Sized for scale 2 once, so that a scale change is only a resize.
    const int32_t bytes = (depth + 7) / 8;
    Nuv_ScreenDesc* s = Nuv_Screen;
    s->d_width = width;
    s->d_height = height;
    s->d_depth = RecordDepth(depth);
    s->d_pitch = bytes * width * 2;
    s->d_buffer = std::malloc(static_cast<size_t>(width) * height * bytes * 4);
    if (!s->d_buffer) {
        failed = true;
        return;
    }
    std::printf("d_depth=%d\n", s->d_depth);
    image = XCreateImage(display, X_visual, X_visualDepth, ZPixmap, 0,
                         static_cast<char*>(s->d_buffer), width * 2, height * 2, depth, 0);
    // Xlib refuses the bitmap pad of three-byte pixels; otherwise only
    // memory is missing.
    if (!image && depth != 24) {
        failed = true;
        return;
    }
    if (!image) {
        std::printf("XCreateImage: failed to create image %dx%d %d bpp", width, height, depth);
        Nuv_ExitProcess(1);
    }
}

int32_t Nuv_XScreen::Show() {
    // Showing twice would wait for an Expose that never comes.
    if (shown) {
        return thread;
    }
    shown = true;
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose || event.xexpose.count != 0);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // Off only if it was on, so that ending gives back the display's own
    // setting.
    XKeyboardState keyboard;
    XGetKeyboardControl(display, &keyboard);
    if (keyboard.global_auto_repeat == AutoRepeatModeOn) {
        std::snprintf(repeatDisplayName, sizeof repeatDisplayName, "%s", DisplayString(display));
        XAutoRepeatOff(display);
        XSync(display, False);
        repeatTurnedOff = true;
        Nuv_SetExitHook(RestoreKeyRepeat);
        static bool atExit = std::atexit(RestoreKeyRepeat) == 0;
        (void)atExit;
    }
    pendingSignal = 0;
    // Set before the thread starts, so that a destructor running at once
    // cannot be overtaken by the thread setting it.
    running = true;
    thread = Nuv_ThreadSpawn(sTask, "IO_Thread", this);
    // Only the input thread can act on them.
    if (thread != 0) {
        TakeEndingSignals();
    }
    return thread;
}

void Nuv_XScreen::ResizeTo(int32_t w, int32_t h) {
    width = w;
    height = h;
    Nuv_ScreenDesc* s = Nuv_Screen;
    Nuv_StoreShared(s->d_width, w);
    Nuv_StoreShared(s->d_height, h);
    Nuv_StoreShared(s->d_depth, RecordDepth(depth));
    XWindowChanges changes;
    changes.width = w;
    changes.height = h;
    // A window manager holds the window to its size hints.
    XSizeHints size = SizeHints(w, h);
    XSetWMNormalHints(display, window, &size);
    XConfigureWindow(display, window, CWWidth | CWHeight, &changes);
}

// Also takes apart a screen whose construction failed half way.
Nuv_XScreen::~Nuv_XScreen() {
    running = false;
    if (thread != 0) {
        Nuv_ThreadWait(thread);
    }
    if (shown) {
        GiveBackEndingSignals();
        if (repeatTurnedOff.exchange(false)) {
            XAutoRepeatOn(display);
        }
        Nuv_SetExitHook(nullptr);
    }
    if (image) {
        // The display buffer belongs to the screen record.
        image->data = nullptr;
        XDestroyImage(image);
    }
    // The server frees it with the connection; Xlib keeps a record of it.
    if (gc) {
        XFreeGC(display, gc);
    }
    if (window) {
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
    display = nullptr;
    sem_destroy(&sem);
}

void Nuv_XScreen::Lock() {
    if (heldBy == this) {
        heldCount++;
        return;
    }
    Nuv_LockSemaphoreWait(sem);
    heldBy = this;
    heldCount = 1;
}

void Nuv_XScreen::Unlock() {
    if (--heldCount == 0) {
        heldBy = nullptr;
        sem_post(&sem);
    }
}

void* Nuv_BackendCreate(const char* title, int32_t width, int32_t height, int32_t depth) {
    Nuv_XScreen* xs = new (std::nothrow) Nuv_XScreen(title, width, height, depth);
    if (xs && xs->failed) {
        delete xs;
        return nullptr;
    }
    return xs;
}

void Nuv_BackendDestroy(void* backend) {
    delete static_cast<Nuv_XScreen*>(backend);
}

void Nuv_BackendShow(void* backend) {
    static_cast<Nuv_XScreen*>(backend)->Show();
}

void Nuv_BackendBlit(void* backend) {
    static_cast<Nuv_XScreen*>(backend)->Blit();
}

void Nuv_BackendClear(void* backend, int32_t value) {
    static_cast<Nuv_XScreen*>(backend)->Clear(value);
}

void Nuv_BackendLock(void* backend) {
    static_cast<Nuv_XScreen*>(backend)->Lock();
}

void Nuv_BackendUnlock(void* backend) {
    static_cast<Nuv_XScreen*>(backend)->Unlock();
}

void Nuv_BackendResize(void* backend, int32_t width, int32_t height) {
    static_cast<Nuv_XScreen*>(backend)->ResizeTo(width, height);
}

void Nuv_BackendWarpPointer(void* backend, int32_t x, int32_t y) {
    Nuv_XScreen* xs = static_cast<Nuv_XScreen*>(backend);
    xs->Lock();
    XWarpPointer(xs->display, None, xs->window, 0, 0, 0, 0, x, y);
    xs->Unlock();
}

bool Nuv_BackendCloseRequested() {
    return x11_quit.load(std::memory_order_relaxed) != 0;
}
