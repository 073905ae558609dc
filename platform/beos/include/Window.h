#ifndef BEKITS_WINDOW_H
#define BEKITS_WINDOW_H

/* Interface Kit: a window, a looper with a thread of its own that belongs
   to the application, placed on the desktop by the window server. A new
   window is hidden and locked by the thread that made it; the first Show
   starts its thread and unlocks it. Its views are its children; hooks
   (QuitRequested, WindowActivated and the views' Draw and MouseMoved) run
   on the window's thread with the window locked. Show, Hide, MoveTo and
   ResizeTo hand the change to the server and return; what it leads to
   (activation, redraws, direct access) follows later. AddChild,
   RemoveChild, MoveTo, ResizeTo and SetTitle, and GetMouse of a view in
   the window, need the window locked: called without the lock they stop in
   the debugger and do nothing. */

#include <list>
#include <functional>
#include <mutex>
#include <vector>

#include "GraphicsDefs.h"
#include "Looper.h"
#include "Rect.h"

class BView;

enum window_type { B_TITLED_WINDOW = 1 };
enum window_look { B_TITLED_WINDOW_LOOK = 1 };
enum window_feel { B_NORMAL_WINDOW_FEEL = 0 };
enum : uint32 { B_NOT_RESIZABLE = 0x02, B_NOT_ZOOMABLE = 0x40 };
enum : uint32 { B_CURRENT_WORKSPACE = 0 };

class BEKITS_EXPORT BWindow : public BLooper {
  public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags);
    BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    virtual ~BWindow();

    /* Shows the window and brings it to the front; the first call starts
       its loop and gives up the lock the window was made with. */
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    /* Ends the window's thread and deletes the window; from another
       thread, with the window locked. */
    void Quit() override;
    /* Returns once the server has carried out everything asked before,
       direct access included. */
    void Sync();

    void AddChild(BView* view);
    bool RemoveChild(BView* view);
    BView* ChildAt(int32 index) const;
    int32 CountChildren() const;

    /* The content area on screen, inclusive. */
    BRect Frame() const;
    void MoveTo(float x, float y);
    /* The content becomes (width + 1) x (height + 1) pixels. */
    void ResizeTo(float width, float height);
    const char* Title() const;
    void SetTitle(const char* title);
    bool IsActive() const;
    virtual void WindowActivated(bool active);

  protected:
    bool QuitRequested() override;
    void DispatchMessage(BMessage* message) override;

  private:
    friend class BView;
    friend class WindowServer;
    void Init(const char* title);
    // Whether the caller holds the window's lock; the debugger hears of a
    // call that needs it and lacks it.
    bool CheckLock(const char* call);
    // Runs fn on the window's thread, with the window locked.
    void PostCall(std::function<void()> fn);

    BRect frame; // as the application last set it; the server's is content
    char title[256];
    bool running;
    bool hidden; // as the application last asked, before the server's answer
    std::mutex callLock;
    std::list<std::function<void()>> calls; // a list: made empty without memory
    // Kept by the window server, under its state lock.
    std::vector<BView*> children;
    clipping_rect content;
    std::vector<clipping_rect> visible; // parts of content on screen
    bool shown;
    bool active;
    uint32 workspace;
    bool directConnected;

  protected:
    // Starts the window's thread, once.
    void StartLoop();
    // What the window is to the server.
    bool direct;
    bool fullScreen;
};

#endif
