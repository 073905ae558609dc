#ifndef BEKITS_WINDOWSERVER_H
#define BEKITS_WINDOWSERVER_H

// The window server of the stand-in kits: the one owner of the windows'
// places on the simulated desktop. Every change runs on the server's own
// thread, with the server's state lock held, and the caller waits for it;
// the server never takes a window's lock, so a caller may hold one.
//
// Per change the server works out what each window leaves visible (other
// applications' covering windows float in front of all of ours), shrinks
// the clip lists of direct windows first, then paints the desktop, the
// window tabs and the covering windows and clears newly exposed content to
// the view colour, then grows the clip lists and asks the views to draw
// what was exposed. So nobody writes a pixel that a direct window may be
// writing at the same time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "DirectWindow.h"
#include "View.h"
#include "Window.h"
#include "WindowScreen.h"

using Rects = std::vector<clipping_rect>;

class WindowServer {
  public:
    static WindowServer& Get();

    // Runs fn on the server's thread with the state lock held and waits for
    // it; on the server's thread it runs at once.
    void Run(const std::function<void()>& fn);
    // The state lock, for reading server state from other threads.
    std::recursive_mutex& State() { return state; }

    // Window requests (on the server's thread).
    void AddWindow(BWindow* window);
    void RemoveWindow(BWindow* window);
    void ShowWindow(BWindow* window);
    void HideWindow(BWindow* window);
    void PlaceWindow(BWindow* window, clipping_rect content);
    void ShowScreen(BWindowScreen* screen);
    void HideScreen(BWindowScreen* screen);
    void ScreenColors(BWindowScreen* screen);

    // Control requests.
    bool SetDesktopMode(int32 width, int32 height, int32 depth);
    int32 OpenCover(clipping_rect frame, uint32 rgb);
    void MoveCover(int32 id, int32 left, int32 top);
    void CloseCover(int32 id);
    void SwitchWorkspace(uint32 workspace);
    BWindow* FrontWindow();
    // The pointer moved (or its buttons changed): enter and leave transits.
    void PointerMoved();

    // Screen position of a view's frame.
    clipping_rect ViewOnScreen(const BView* view);

  private:
    WindowServer();
    void Loop();
    void EnsureDesktop();
    // Runs the script BEKITS_SCRIPT names, if any, on a thread of its own.
    static void StartScript();
    void Configure(int32 width, int32 height, int32 depth);
    void Update();
    void Connect(BWindowScreen* screen);
    void Disconnect(BWindowScreen* screen);
    void Activate(BWindow* window);
    bool Visible(const BWindow* window) const;
    void Deliver(BDirectWindow* window, uint32 state, const Rects& clip);

    struct Cover {
        int32 id;
        clipping_rect frame;
        uint32 rgb;
    };
    struct Request {
        const std::function<void()>* fn;
        bool done;
    };

    std::recursive_mutex state;
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<Request*> queue;
    std::thread thread;

    std::vector<BWindow*> windows;   // back to front
    std::vector<Cover> covers;       // back to front, all in front of windows
    BWindowScreen* screen = nullptr; // the shown full-screen window
    BWindow* active = nullptr;
    int32 nextCover = 1;
    uint32 workspace = 0;
    bool configured = false;
    int32 deskWidth = 800, deskHeight = 600, deskDepth = 32;
    Rects background;
};

#endif
