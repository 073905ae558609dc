#include "display/x11/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Process.h"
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
    for (size_t i = 0; p[i] && valid;) {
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

} // namespace

Nuv_XScreen::Nuv_XScreen(const char* title, int32_t width, int32_t height, int32_t depth)
    : thread(0), width(width), height(height), image(nullptr), reqdepth(depth), running(false) {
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
    XDefineCursor(display, window, CreateNullCursor(display, window));
    XGCValues values;
    values.graphics_exposures = False;
    gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    XStoreName(display, window, title);
    CreateBuffers();
    sem_init(&sem, 0, 1);
}

Visual* Nuv_XScreen::FindMode(int32_t screen) {
    static const int depths[] = {8, 16, 15, 32, 24};
    XVisualInfo info;
    bool found = false;
    for (int candidate : depths) {
        depth = candidate;
        if (XMatchVisualInfo(display, screen, candidate, TrueColor, &info)) {
            found = true;
            break;
        }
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
    XStringListToTextProperty(&name, 1, &textName);

    XSizeHints* size = XAllocSizeHints();
    size->flags = PSize | PMinSize | PMaxSize;
    size->min_width = size->max_width = size->base_width = width;
    size->min_height = size->max_height = size->base_height = height;

    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | WindowGroupHint;
    wm->input = True;
    wm->window_group = w;

    XClassHint* classHint = XAllocClassHint();
    classHint->res_name = name;
    classHint->res_class = name;

    XSetWMProtocols(display, w, &wm_delete, 1);
    XSetWMProperties(display, w, &textName, &textName, &name, 1, size, wm, classHint);
    SetNetWMProperties(display, w, title);
    XFlush(display);

    XFree(textName.value);
    XFree(size);
    XFree(wm);
    XFree(classHint);
    return w;
}

Cursor Nuv_XScreen::CreateNullCursor(Display* display, Window window) {
    Pixmap pixmap = XCreatePixmap(display, window, 1, 1, 1);
    XGCValues values;
    values.function = GXclear;
    GC clearGC = XCreateGC(display, pixmap, GCFunction, &values);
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
    std::printf("d_depth=%d\n", s->d_depth);
    image = XCreateImage(display, X_visual, X_visualDepth, ZPixmap, 0,
                         static_cast<char*>(s->d_buffer), width * 2, height * 2, depth, 0);
    if (!image) {
        std::printf("XCreateImage: failed to create image %dx%d %d bpp", width, height, depth);
        Nuv_ExitProcess(1);
    }
}

int32_t Nuv_XScreen::Show() {
    // Showing twice would wait for an Expose that never comes.
    if (thread != 0) {
        return thread;
    }
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose || event.xexpose.count != 0);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XAutoRepeatOff(display);
    // Set before the thread starts, so that a destructor running at once
    // cannot be overtaken by the thread setting it.
    running = true;
    thread = Nuv_ThreadSpawn(sTask, "IO_Thread", this);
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
    XConfigureWindow(display, window, CWWidth | CWHeight, &changes);
}

Nuv_XScreen::~Nuv_XScreen() {
    running = false;
    if (thread != 0) {
        Nuv_ThreadWait(thread);
    }
    // The display buffer belongs to the screen record.
    image->data = nullptr;
    XDestroyImage(image);
    XAutoRepeatOn(display);
    // The server frees it with the connection; Xlib keeps a record of it.
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    display = nullptr;
    sem_destroy(&sem);
}

void Nuv_XScreen::Lock() {
    while (sem_wait(&sem) != 0 && errno == EINTR) {
    }
}

void Nuv_XScreen::Unlock() {
    sem_post(&sem);
}

void* Nuv_BackendCreate(const char* title, int32_t width, int32_t height, int32_t depth) {
    return new Nuv_XScreen(title, width, height, depth);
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
