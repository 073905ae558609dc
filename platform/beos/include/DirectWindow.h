#ifndef BEKITS_DIRECTWINDOW_H
#define BEKITS_DIRECTWINDOW_H

/* Game Kit: a window whose content the application writes straight into
   the frame buffer. The window server describes where the content lies and
   which parts of it are visible, on the server's thread: at the start of
   access, at every change, and at its stop, after which the application
   must not touch the frame buffer until the next start. */

#include "GraphicsDefs.h"
#include "Window.h"

/* buffer_state: the low four bits say what happens, the others what
   changed. */
enum : uint32 {
    B_DIRECT_START = 0,
    B_DIRECT_STOP = 1,
    B_DIRECT_MODIFY = 2,
    B_DIRECT_MODE_MASK = 0x0f,
    B_CLIPPING_MODIFIED = 0x10,
    B_BUFFER_RESET = 0x20,
};

struct direct_buffer_info {
    uint32 buffer_state;
    void* bits; /* frame-buffer pixel (0, 0) */
    int32 bytes_per_row;
    uint32 bits_per_pixel; /* 16 for the 15-bit format too */
    color_space pixel_format;
    clipping_rect window_bounds; /* the content area */
    uint32 clip_list_count;
    const clipping_rect* clip_list; /* its visible parts */
};

class BEKITS_EXPORT BDirectWindow : public BWindow {
  public:
    BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                  uint32 workspace = B_CURRENT_WORKSPACE);
    ~BDirectWindow() override;

    /* Called on the window server's thread; the description is valid during
       the call. */
    virtual void DirectConnected(direct_buffer_info* info);
};

#endif
