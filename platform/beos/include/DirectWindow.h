#ifndef BEKITS_DIRECTWINDOW_H
#define BEKITS_DIRECTWINDOW_H

/* Game Kit: a window whose content the application writes straight into
   the frame buffer. The window server describes where the content lies and
   which parts of it are visible, on a thread of the window's own: at the
   start of access, at every change, and at its stop, after which the
   application must not touch the frame buffer until the next start. */

#include "GraphicsDefs.h"
#include "Window.h"

/* buffer_state: the low four bits say what happens, the others what
   changed since the last call. */
enum direct_buffer_state {
    B_DIRECT_MODE_MASK = 15,
    B_DIRECT_START = 0,
    B_DIRECT_STOP = 1,
    B_DIRECT_MODIFY = 2,
    B_CLIPPING_MODIFIED = 16, /* the clip list changed */
    B_BUFFER_RESIZED = 32,    /* the content area's size changed */
    B_BUFFER_MOVED = 64,      /* the content area moved on screen */
    B_BUFFER_RESET = 128      /* everything must be drawn again */
};

/* driver_state: what changed about the display. */
enum direct_driver_state { B_DRIVER_CHANGED = 0x0001, B_MODE_CHANGED = 0x0002 };

enum buffer_orientation { B_BUFFER_TOP_TO_BOTTOM, B_BUFFER_BOTTOM_TO_TOP };
enum buffer_layout { B_BUFFER_NONINTERLEAVED = 1 };

/* The description DirectConnected gets; its clip list lies inline, with
   clip_list_count entries. */
struct direct_buffer_info {
    direct_buffer_state buffer_state;
    direct_driver_state driver_state;
    void* bits;     /* frame-buffer pixel (0, 0) */
    void* pci_bits; /* null: the layer has no bus address */
    int32 bytes_per_row;
    uint32 bits_per_pixel; /* 16 for the 15-bit format too */
    color_space pixel_format;
    buffer_layout layout;
    buffer_orientation orientation;
    uint32 _reserved[9];
    uint32 _dd_type_;
    uint32 _dd_token_;
    uint32 clip_list_count;
    clipping_rect window_bounds; /* the content area */
    clipping_rect clip_bounds;   /* the bounds of its visible parts */
    clipping_rect clip_list[1];  /* its visible parts */
};

class BEKITS_EXPORT BDirectWindow : public BWindow {
  public:
    BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                  uint32 workspace = B_CURRENT_WORKSPACE);
    ~BDirectWindow() override;

    /* Called on the window's direct-access thread, never the window's own,
       some time after the change; the window server waits for it to return
       before it touches what the window may draw, so it must not wait for
       the window's lock. The description is valid during the call. */
    virtual void DirectConnected(direct_buffer_info* info);

  private:
    friend class WindowServer;
    static int32 sDaemon(void* window);
    thread_id daemon; // runs DirectConnected
    sem_id ask, answered;
    direct_buffer_info* pending; // what the daemon is to deliver; null ends it
    // What the last call described, for the change bits of the next.
    clipping_rect lastBounds;
    uint32 lastMode;
};

#endif
