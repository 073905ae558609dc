#ifndef NUV_DISPLAY_X11_XSCREEN_H
#define NUV_DISPLAY_X11_XSCREEN_H

// The X11 screen: connection, game window, the image that wraps the display
// buffer, and the input thread. Once the input thread runs, every use of
// the connection happens while holding `sem`. The input thread holds it
// while hooks run, and a hook's screen calls take it again on that thread
// without waiting.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

class Nuv_XScreen {
  public:
    // Check `failed`: set when memory ran out on the way.
    Nuv_XScreen(const char* title, int32_t width, int32_t height, int32_t depth);
    ~Nuv_XScreen();
    Nuv_XScreen(const Nuv_XScreen&) = delete;
    Nuv_XScreen& operator=(const Nuv_XScreen&) = delete;

    int32_t Show();
    void ResizeTo(int32_t w, int32_t h);
    void Blit();
    void Clear(int32_t value);
    // Take and release `sem`, the connection's lock; a thread that holds it
    // already only counts.
    void Lock();
    void Unlock();

    static int32_t sTask(void* argument);
    // At each poll: after a signal that ends the process, restores the key repeat
    // and ends the process by that signal.
    static void EndOnPendingSignal();
    int32_t Task();
    void ProcessEvent(XEvent* event);
    int32_t xlatekey(XEvent* event);

    sem_t sem;
    int32_t thread;
    Colormap colormap;
    Atom wm_delete;
    int32_t width;
    int32_t height;
    XImage* image;
    GC gc;
    int32_t depth; // bits per display pixel
    int32_t reqdepth;
    Window window;
    int32_t screen;
    Display* display;
    std::atomic<bool> running;
    bool failed = false;
    bool shown = false;

  private:
    void CreateBuffers();
    Window CreateWindow(const char* title);
    static XSizeHints SizeHints(int32_t w, int32_t h);
    Visual* FindMode(int32_t screen);
    static Cursor CreateNullCursor(Display* display, Window window);
};

// Set by the input thread when the window manager asks to close the window.
extern std::atomic<int32_t> x11_quit;

#endif
