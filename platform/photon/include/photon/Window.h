#ifndef NUV_PLATFORM_PHOTON_WINDOW_H
#define NUV_PLATFORM_PHOTON_WINDOW_H

/** @file
    Windows of the stand-in layer on the simulated desktop: the window
    widget and its resources, its callbacks and events, the visible desktop
    and the pointer. Widgets are used on the loop's thread only; callbacks
    and event handlers run there, one event at a time. */

#include <stdint.h>

#include "photon/Photon.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Desktop geometry: corners are inside the rectangle. */
typedef struct PhPoint {
    short x;
    short y;
} PhPoint_t;
typedef struct PhDim {
    unsigned short w;
    unsigned short h;
} PhDim_t;
typedef struct PhRect {
    PhPoint_t ul;
    PhPoint_t lr;
} PhRect_t;

/** Colours are 0x00RRGGBB. */
typedef uint32_t PgColor_t;

/** A widget class; PtWindow is the only one beside the application's. */
typedef struct PtWidgetClass PtWidgetClass_t;
NUV_PHOTON_API extern PtWidgetClass_t* const PtWindow;

/** Resources of a window (PtArg_t.type). The value of Pt_ARG_DIM points to a
    PhDim_t, of Pt_ARG_POS to a PhPoint_t, of Pt_ARG_WINDOW_TITLE to a
    text (copied); flag resources set the bits of len (the mask) to those of
    value. The other numbers are kept as given (2002 is one the deliverable
    passes by its number). */
enum {
    Pt_ARG_CURSOR_TYPE = 1002,  /**< Ph_CURSOR_NONE hides the pointer over the window */
    Pt_ARG_CURSOR_COLOR = 1003, /**< a PgColor_t */
    Pt_ARG_DIM = 1005,
    Pt_ARG_POS = 1007, /**< the window's upper-left corner on the desktop */
    PT_RES_2002 = 2002,
    Pt_ARG_WINDOW_MANAGED_FLAGS = 18011, /**< flags */
    Pt_ARG_WINDOW_NOTIFY_FLAGS = 18012,  /**< flags */
    Pt_ARG_WINDOW_RENDER_FLAGS = 18013,  /**< flags */
    Pt_ARG_WINDOW_TITLE = 18015,
    Pt_CB_WINDOW = 18017 /**< the window callback, for PtAddCallback */
};
/** Fills one resource setting. */
#define PtSetArg(arg, type_, value_, len_)                                                         \
    ((arg)->type = (type_), (arg)->value = (long)(value_), (arg)->len = (long)(len_))
#define Ph_CURSOR_NONE 0xFD
/** Bits of Pt_ARG_WINDOW_RENDER_FLAGS: what the window manager draws in the
    frame round the window. A new window has the border, resize handles,
    title bar, menu, minimize and maximize buttons, as PtWindow has them by
    default; the layer draws the border and the title bar. The numbers are
    the layer's own. */
#define Ph_WM_RENDER_BORDER 0x1
#define Ph_WM_RENDER_RESIZE 0x2
#define Ph_WM_RENDER_TITLE 0x4
#define Ph_WM_RENDER_MENU 0x8
#define Ph_WM_RENDER_CLOSE 0x10
#define Ph_WM_RENDER_HELP 0x20
#define Ph_WM_RENDER_MIN 0x40
#define Ph_WM_RENDER_MAX 0x80

/** Creates a widget of class cls with nargs resources applied in order;
    null for another class or before PtAppInit. A window starts unrealized,
    at (0, 0), 1x1, black. */
NUV_PHOTON_API PtWidget_t* PtCreateWidget(PtWidgetClass_t* cls, PtWidget_t* parent, unsigned nargs,
                                          const PtArg_t* args);
/** Unrealizes and frees a window; its callbacks are never called again. */
NUV_PHOTON_API int PtDestroyWidget(PtWidget_t* widget);
NUV_PHOTON_API int PtSetResources(PtWidget_t* widget, unsigned nargs, const PtArg_t* args);
/** Reads one resource into *value (Pt_ARG_DIM and Pt_ARG_POS as
    width << 16 | height and x << 16 | y, 16 bits each); -1 if unknown. */
NUV_PHOTON_API int PtGetResource(PtWidget_t* widget, long type, long* value, long* len);
/** Shows the window on the desktop, in front, with the input focus. */
NUV_PHOTON_API int PtRealizeWidget(PtWidget_t* widget);
NUV_PHOTON_API int PtUnrealizeWidget(PtWidget_t* widget);
NUV_PHOTON_API int PtWidgetIsRealized(PtWidget_t* widget);
NUV_PHOTON_API int PtWindowToFront(PtWidget_t* widget);
/** The window's upper-left corner on the desktop. */
NUV_PHOTON_API int PtGetAbsPosition(PtWidget_t* widget, short* x, short* y);

/** Events. The rectangles (num_rects PhRect_t) follow the header, then
    data_len bytes of data: PhGetRects and PhGetData find them. */
enum {
    Ph_EV_KEY = 0x1,
    Ph_EV_BUT_PRESS = 0x2,
    Ph_EV_BUT_RELEASE = 0x4,
    Ph_EV_PTR_MOTION_NOBUTTON = 0x8,
    Ph_EV_PTR_MOTION_BUTTON = 0x10,
    Ph_EV_BOUNDARY = 0x20,
    Ph_EV_EXPOSE = 0x40,
    Ph_EV_WM = 0x2000
};
/** A region's identity (PtWidgetRid, PgSetRegion). */
typedef long PhRid_t;
typedef struct Ph_event_region {
    PhRid_t rid;
    long handle;
} PhEventRegion_t;
typedef struct Ph_event {
    unsigned long type;
    unsigned short subtype; /**< button release: 0 real, 1 phantom (the pointer left) */
    unsigned short processing_flags;
    PhEventRegion_t emitter;
    PhEventRegion_t collector; /**< the window's region */
    unsigned short input_group;
    unsigned short flags;
    unsigned long timestamp; /**< milliseconds */
    PhPoint_t translation;
    unsigned short num_rects;
    unsigned short data_len;
} PhEvent_t;
NUV_PHOTON_API PhRect_t* PhGetRects(PhEvent_t* event);
NUV_PHOTON_API void* PhGetData(PhEvent_t* event);

/** Key data: symbols are 0xF0nn for the keys whose X keysym is 0xFFnn, and
    the character code for printable keys. */
#define Pk_KF_Key_Down 0x1
#define Pk_KF_Key_Repeat 0x2
#define Pk_KF_Scan_Valid 0x20
#define Pk_KF_Sym_Valid 0x40
#define Pk_KF_Cap_Valid 0x80
typedef struct Ph_ev_key_data {
    unsigned long key_mods;
    unsigned long key_flags;
    unsigned long key_cap; /**< the unshifted key */
    unsigned long key_sym; /**< as typed */
    unsigned char key_scan;
    unsigned char key_zero1;
    unsigned short key_zero2;
    PhPoint_t pos;
    unsigned short button_state;
} PhKeyEvent_t;

/** Pointer data (button and motion events): the position on the desktop;
    buttons are the bits that changed (button events) or are held (motion). */
#define Ph_BUTTON_SELECT 0x4 /**< left */
#define Ph_BUTTON_ADJUST 0x2 /**< middle */
#define Ph_BUTTON_MENU 0x1   /**< right */
typedef struct Ph_ev_ptr_data {
    PhPoint_t pos;
    unsigned short buttons;
    unsigned short button_state;
    unsigned char click_count;
    unsigned char flags;
    short z;
    unsigned long key_mods;
    unsigned long zero;
} PhPointerEvent_t;

/** Window-manager events (Ph_EV_WM): subtype, and data words. */
typedef struct PhWmEvent {
    long words[4];
} PhWmEvent_t;

/** Window callback data. Flags: Ph_WM_CLOSE, Ph_WM_FOCUS (state
    Ph_WM_STATE_FOCUS_LOST when it went), Ph_WM_MOVE (pos, which the callback
    may change before the window moves there), and any other number. */
#define Ph_WM_CLOSE 0x1
#define Ph_WM_FOCUS 0x4
#define Ph_WM_MOVE 0x200
#define Ph_WM_STATE_FOCUS_LOST 0x40
typedef struct Ph_ev_wm_data {
    unsigned long event_f;
    unsigned long state_f;
    PhRid_t rid; /**< the window's region */
    PhPoint_t pos;
    PhDim_t size;
    unsigned short event_state;
    unsigned short input_group;
    unsigned long rsvd[4];
} PhWindowEvent_t;

typedef struct Pt_callback_info {
    unsigned long reason; /**< Pt_CB_WINDOW, or Pt_CB_RAW for an event handler */
    unsigned long reason_subtype;
    PhEvent_t* event; /**< the event, for event handlers */
    void* cbdata;     /**< a PhWindowEvent_t, for the window callback */
} PtCallbackInfo_t;
#define Pt_CB_RAW 1010
typedef int (*PtCallbackF_t)(PtWidget_t* widget, void* data, PtCallbackInfo_t* info);

NUV_PHOTON_API int PtAddCallback(PtWidget_t* widget, long type, PtCallbackF_t fn, void* data);
/** fn runs for every event whose type is in mask, and for every
    window-manager event (Ph_EV_WM). */
NUV_PHOTON_API int PtAddEventHandler(PtWidget_t* widget, unsigned long mask, PtCallbackF_t fn,
                                     void* data);
/** Default handling of an event; the layer's windows need none. */
NUV_PHOTON_API int PtEventHandler(PhEvent_t* event);

/** The visible part of rect (widget coordinates) in *rect; 0 when none of
    it shows (unrealized, or off the desktop). */
NUV_PHOTON_API int PtWidgetVisibleExtent(PtWidget_t* widget, PhRect_t* rect);

/** The visible desktop: (0, 0) to (width - 1, height - 1). flag, rid and
    input_group are not used. Returns 0. */
NUV_PHOTON_API int PhWindowQueryVisible(unsigned flag, long rid, unsigned input_group,
                                        PhRect_t* rect);
/** The input group of an event (null: the pointer's). */
NUV_PHOTON_API int PhInputGroup(PhEvent_t* event);
/** Moves the pointer to (x, y) on the desktop; the window under it sees the
    motion. A move to where the pointer is sends nothing. Returns 0. */
NUV_PHOTON_API int PhMoveCursorAbs(int input_group, long x, long y);

#ifdef __cplusplus
}
#endif

#endif
