#ifndef BEKITS_WINDOWSERVER_H
#define BEKITS_WINDOWSERVER_H

// The window server of the stand-in kits: the one owner of the windows'
// places on the simulated desktop. Every change runs on the server's own
// thread, in the order asked, with the server's state lock held; the caller
// waits for it (Run) or not (Post). The server never takes a window's lock.
// It waits for a direct window's DirectConnected, which runs on the
// window's own direct-access thread, and for a full-screen window's
// disconnection, on the window's thread; it gives up the state lock while
// it waits.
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
#include <pthread.h>
#include <utility>
#include <vector>

#include "DirectWindow.h"
#include "Layer.h"
#include "View.h"
#include "Window.h"
#include "WindowScreen.h"

using Rects = std::vector<clipping_rect>;

class WindowServer {
  public:
    static WindowServer& Get();

    // Runs fn on the server's thread with the state lock held and waits for
    // it; on the server's thread it runs at once. A change the server has no
    // memory for is left undone, as is what remains of it.
    template <typename Fn> void Run(Fn&& fn) noexcept {
        bekits::NoThrow(false, [&] {
            RunFunction(std::function<void()>(std::forward<Fn>(fn)));
            return true;
        });
    }
    // Queues fn for the server's thread and returns at once.
    template <typename Fn> void Post(Fn&& fn) noexcept {
        bekits::NoThrow(false, [&] {
            PostFunction(std::function<void()>(std::forward<Fn>(fn)));
            return true;
        });
    }
    // The state lock, for reading server state from other threads.
    std::recursive_mutex& State() { return state; }

    // Window requests (on the server's thread).
    void AddWindow(BWindow* window);
    void RemoveWindow(BWindow* window);
    void ShowWindow(BWindow* window);
    void HideWindow(BWindow* window);
    void PlaceWindow(BWindow* window, clipping_rect content);
    // A window's title changed: its tab shows the new one.
    void TitleChanged();
    void ShowScreen(BWindowScreen* screen);
    void HideScreen(BWindowScreen* screen);
    void ScreenColors(BWindowScreen* screen);
    // Whether the screen is the one shown in its mode now.
    bool ScreenIsUp(const BWindowScreen* screen) const;

    // Control requests.
    bool SetDesktopMode(int32 width, int32 height, int32 depth);
    int32 OpenCover(clipping_rect frame, uint32 rgb);
    void MoveCover(int32 id, int32 left, int32 top);
    void CloseCover(int32 id);
    void SwitchWorkspace(uint32 workspace);
    // Runs fn, which reads the frame buffer, with every direct window's
    // access stopped around it, so that it sees no frame half drawn.
    void WithDirectAccessStopped(const std::function<void()>& fn);
    BWindow* FrontWindow();
    // The pointer moved (or its buttons changed): enter and leave transits.
    void PointerMoved();

    // Screen position of a view's frame.
    clipping_rect ViewOnScreen(const BView* view);

  private:
    WindowServer();
    void RunFunction(const std::function<void()>& fn);
    void PostFunction(std::function<void()> fn);
    void Loop();
    static void* sLoop(void* server);
    void EnsureDesktop();
    // Runs the script BEKITS_SCRIPT names, if any, on a thread of its own.
    static void StartScript();
    void Configure(int32 width, int32 height, int32 depth);
    void Update();
    // Switches to the screen's mode; it connects on its own thread once
    // activated.
    void EnterMode(BWindowScreen* screen);
    // Has the screen disconnect on its own thread, and waits for it.
    void Disconnect(BWindowScreen* screen);
    void Activate(BWindow* window);
    // Activates our front window unless another application's window is
    // active.
    void ActivateFront();
    // Runs wait with the state lock given up (on the server's thread).
    void WaitUnlocked(const std::function<void()>& wait);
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
        bool posted; // nobody waits: the server deletes it
        std::function<void()> own;
    };

    std::recursive_mutex state;
    std::unique_lock<std::recursive_mutex>* serving = nullptr; // the loop's hold of state
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<Request*> queue;
    pthread_t thread;

    std::vector<BWindow*> windows;   // back to front
    std::vector<Cover> covers;       // back to front, all in front of windows
    BWindowScreen* screen = nullptr; // the shown full-screen window
    BWindow* active = nullptr;
    bool coverActive = false; // another application's window has activation
    uint32 modeSerial = 0;    // counts desktop mode changes
    int32 nextCover = 1;
    uint32 workspace = 0;
    bool configured = false;
    int32 deskWidth = 800, deskHeight = 600, deskDepth = 32;
    Rects background;
};

#endif
