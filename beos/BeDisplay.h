#ifndef NUV_BEOS_BEDISPLAY_H
#define NUV_BEOS_BEDISPLAY_H

/* The BeOS screen backends: a direct-access window (Nuv_BeWindow) or a
   full-screen 8-bit mode (Nuv_BeScreen), each with the input view
   Nuv_BeView, and the state the screen API shares with them. Which backend
   exists follows Nuv_ScreenFull. */

#include <DirectWindow.h>
#include <InterfaceDefs.h>
#include <Locker.h>
#include <OS.h>
#include <View.h>
#include <WindowScreen.h>

#include "NuvLib/Screen.h"
#include "display/PicturePoint.h"

/* Present on "Blitter Thread"; read when a screen is created and by every
   later presentation, back-buffer and close call. */
extern int32_t Nuv_MTBlitter;
/* Full screen instead of a window. */
extern int32_t Nuv_ScreenFull;
/* Identity translation for 8-bit full-screen conversion. */
extern uint8_t spal8[256];
/* The game wants the pointer over its window. */
extern bool Nuv_ShowCursor;
/* The window was asked to close; never cleared. */
extern int32_t quiting;
/* A full-screen switch was asked for from the keyboard, and when. */
extern int32_t togglefullscreen;
extern bigtime_t lasttoggletime;
/* A close request to either backend: noted for the quit hook at the
   following flips; false, so that the kits leave the backend alone. */
bool Nuv_BeQuitRequested();
/* BeOS key code to the library's key codes. */
extern const uint16_t Nuv_keymap[128];

/* The view of both backends: redraws, the pointer's visibility, and
   "MouseThread", which polls pointer and keys every 15 ms. */
class Nuv_BeView : public BView {
  public:
    /* Starts "MouseThread"; when it cannot, prints "ACK! Couldn't start
       MouseThread" and the view is not Started. */
    Nuv_BeView(BRect frame, Nuv_ScreenDesc* desc);
    /* Stops "MouseThread" and waits for it. */
    ~Nuv_BeView() override;
    void DetachedFromWindow() override;
    void Draw(BRect update) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* message) override;

    static int32 sTask(void* view);
    int32 Task();
    /* The application's pointer count is kept in pairs: hidden once at
       most by this view, and shown again only when it hid it. On the
       window's thread (or once the view has left its window). */
    void HidePointer();
    void ShowPointer();
    bool Started() const { return mousethread >= 0; }

    thread_id mousethread; // negative when it did not start
    int32_t polling;       // the input thread keeps polling while set
    Nuv_ScreenDesc* desc;
    bool hidpointer; // this view has hidden the pointer
};

/* The windowed backend: converted pixels go straight into the frame
   buffer, inside the visible parts the window server reports. */
class Nuv_BeWindow : public BDirectWindow {
  public:
    Nuv_BeWindow(const char* title, Nuv_ScreenDesc* desc);
    ~Nuv_BeWindow() override;
    bool QuitRequested() override;
    void WindowActivated(bool active) override;
    void DirectConnected(direct_buffer_info* info) override;
    /* Its lock, region and view were made and the view's input thread
       runs; otherwise it is only fit for CloseWindow. */
    bool Ready() const;

    /* True with locker held while the window has a frame buffer. */
    bool Acquire();
    void Release();
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y);
    void CloseWindow();

    BLocker* locker; // around the direct-access fields
    int32 pixelformat;
    bool closing;
    bool connected;
    Nuv_ScreenDesc* desc;
};

/* The full-screen backend: an 8-bit mode whose frame buffer is guarded by
   one token that exists while it is connected and nobody draws. */
class Nuv_BeScreen : public BWindowScreen {
  public:
    Nuv_BeScreen(const char* title, uint32 space, Nuv_ScreenDesc* desc, status_t* error);
    ~Nuv_BeScreen() override;
    bool QuitRequested() override;
    void ScreenConnected(bool active) override;
    /* As for the window. */
    bool Ready() const;
    /* Whether the frame buffer was cleared on a connection since the last
       call: then the whole picture must be presented again. */
    bool TakeCleared();

    /* Waits until the frame buffer is connected and free; true. */
    bool Acquire();
    void Release();
    void CloseWindow();

    Nuv_Benaphore* drawlock; // "Direct Drawing Semaphore"
    Nuv_ScreenDesc* desc;
    int32_t cleared; // set by ScreenConnected, taken by TakeCleared
};

/* Removes and deletes the window's view, then ends the window (hiding it
   first when hide is set). */
void Nuv_BeCloseWindow(BWindow* window, bool hide);

/* On "MouseThread", its view's polling flag, otherwise null: a scale
   change made there (the scale key's, or a hook's) gives up its wait for
   the back buffer without presenting once the view goes. */
const int32_t* Nuv_BeInputStop();

/* d_scale of a full-screen game of that size: 2 up to 320 x 240. */
int32_t Nuv_BeFullScale(int32_t width, int32_t height);

/* Where the picture lies in the view: at its corner in a window, centred
   in the (8-bit) full-screen mode at scale 2. */
Nuv_PicturePlace Nuv_BePicturePlace(const Nuv_ScreenDesc* s);

#endif
