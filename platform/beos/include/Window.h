#ifndef BEKITS_WINDOW_H
#define BEKITS_WINDOW_H

/* Interface Kit: a window, a looper with a thread of its own that belongs
   to the application. */

#include "Looper.h"
#include "Rect.h"

enum window_type { B_TITLED_WINDOW = 1 };

class BEKITS_EXPORT BWindow : public BLooper {
  public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags);
    virtual ~BWindow();

    /* Shows the window; the first call starts its loop. */
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    void Quit() override;

    BRect Frame() const;
    const char* Title() const;

    bool QuitRequested() override;

  private:
    BRect frame;
    char title[256];
    int32 hidden; // Show and Hide nest, as counts
    bool running;
};

#endif
