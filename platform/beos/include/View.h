#ifndef BEKITS_VIEW_H
#define BEKITS_VIEW_H

/* Interface Kit: a view, a rectangle of a window that draws and follows the
   pointer. The window server clears exposed parts to the view colour and
   then asks the view to draw them. */

#include "GraphicsDefs.h"
#include "Rect.h"

class BMessage;
class BWindow;

/* Resizing modes and flags. */
enum : uint32 { B_FOLLOW_ALL_SIDES = 0x1234 };
enum : uint32 { B_WILL_DRAW = 0x20000000 };
/* Transits of MouseMoved. */
enum : uint32 { B_ENTERED_VIEW = 0, B_INSIDE_VIEW = 1, B_EXITED_VIEW = 2 };
/* The button mask of GetMouse. */
enum : uint32 {
    B_PRIMARY_MOUSE_BUTTON = 1,
    B_SECONDARY_MOUSE_BUTTON = 2,
    B_TERTIARY_MOUSE_BUTTON = 4
};

class BEKITS_EXPORT BView {
  public:
    /* frame in the window's content, inclusive. */
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    virtual ~BView();
    BView(const BView&) = delete;
    BView& operator=(const BView&) = delete;

    void SetViewColor(rgb_color color);
    rgb_color ViewColor() const;
    /* The window the view is a child of, or null. */
    BWindow* Window() const;
    /* The view's own coordinates: (0, 0) at its top-left pixel. */
    BRect Bounds() const;
    /* Frame in the window's content. */
    BRect Frame() const;
    /* The pointer in view coordinates and the buttons held; with the
       window locked. */
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

    /* Called on the window's thread with the window locked. */
    virtual void Draw(BRect updateRect);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* message);
    virtual void DetachedFromWindow();

  private:
    friend class BWindow;
    friend class WindowServer;
    BRect frame;
    uint32 resizingMode;
    rgb_color color;
    BWindow* window;
    bool pointerInside; // as the window server last saw it
};

#endif
