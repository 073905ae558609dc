#ifndef NUVLIB_SCREEN_H
#define NUVLIB_SCREEN_H

/** @file
    The screen: an 8-bit palettized back buffer that the game draws into, its
    colour list, and the rectangles marked as modified since the last frame.
    Nuv_ScreenFlip converts those rectangles to the display's pixel format,
    presents them and holds the game to the frame cap.

    There is one screen per process. Call these functions from one thread,
    the game's; a hook may call only Nuv_ScreenAddModifiedRect,
    Nuv_ScreenGetCursorPos, Nuv_ScreenSetCursorPos, Nuv_ScreenSetScale, the
    Nuv_ScreenLoad* readers and Nuv_ScreenSetColorList without update (the
    hook slots in NuvLib/Core.h say which calls are refused from a hook).
    Without a screen they do nothing and report failure, except where said. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Core.h"
#include "NuvLib/Export.h"

/* Nuv_RectStruct, Nuv_Region and Nuv_Benaphore come from Core.h. */
#ifdef __cplusplus
#define NUV_SCREEN_REGION Nuv_Region
#define NUV_SCREEN_BENAPHORE Nuv_Benaphore
#else
#define NUV_SCREEN_REGION struct Nuv_Region
#define NUV_SCREEN_BENAPHORE struct Nuv_Benaphore
#endif

NUV_BEGIN_C

/** One colour of a colour list, each component 0 to 255 (values outside are
    clamped). */
typedef struct Nuv_ColorEntry {
    int32_t red;
    int32_t green;
    int32_t blue;
} Nuv_ColorEntry;

/** The game's view of the back buffer: the head of Nuv_ScreenDesc. */
typedef struct Nuv_BackBufferDesc {
    uint8_t* buffer; /**< height rows of pitch bytes, one colour index per pixel */
    int32_t width;
    int32_t height;
    int32_t pitch; /**< bytes from one row to the next */
    int32_t depth; /**< as the game asked for it */
} Nuv_BackBufferDesc;

/** The screen record behind Nuv_Screen, owned by the library from
    Nuv_ScreenCreate to Nuv_ScreenClose. The fields up to title are shared by
    every platform; the rest is the Linux layout (which BeOS shares), or the
    QNX one where NUV_PLATFORM_QNX is defined (linking NuvLib_QNX defines it).

    The input thread changes mousex, mousey, scale and d_scale (and, with
    them, d_width and d_height) while the game runs: read those through
    Nuv_ScreenLoadScale and Nuv_ScreenLoadMouseX/Y below, not directly. */
typedef struct Nuv_ScreenDesc {
    uint8_t* buffer; /**< back buffer: height rows of pitch bytes */
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t depth;  /**< bits per back-buffer pixel as requested */
    void* d_buffer; /**< converted pixels, before presentation */
    int32_t d_width;
    int32_t d_height;
    int32_t d_pitch; /**< bytes per display-buffer row */
    int32_t d_depth; /**< bits per display pixel: 8, 15, 16 or 32 */
    void* backend;   /**< the platform's screen object */
    int32_t mousex;  /**< last pointer position in back-buffer pixels */
    int32_t mousey;
    int32_t cursor; /**< QNX: the cursor is shown */
    int32_t mode;   /**< QNX: index into Nuv_SpaceWidths; BeOS: screen space */
    int32_t posx;   /**< window position (QNX, BeOS) */
    int32_t posy;
    char* title; /**< copy of the title (QNX, BeOS; null on Linux) */
#if NUV_FOR_QNX
    /* The QNX deliverable's own tail (QNX only). */
    uint32_t pal32[256];            /**< 0x00RRGGBB; also the palette handed to Photon */
    uint32_t chroma;                /**< the overlay's chroma-key colour */
    uint16_t pal16[256];            /**< 5-6-5, for the overlay */
    int32_t locked;                 /**< the game holds the back buffer */
    NUV_SCREEN_REGION* region;      /**< rectangles modified since the last presentation */
    NUV_SCREEN_REGION* clipregion;  /**< the back buffer's bounds, that rectangles are clipped to */
    int32_t scale;                  /**< requested scale */
    int32_t d_scale;                /**< scale in effect */
    int32_t overlay;                /**< the video overlay is in use */
    int32_t chromakey;              /**< the window has the focus: the overlay is keyed */
    int32_t scalerprops[37];        /**< the Photon scaler properties record (148 bytes) */
    struct PgVideoChannel* channel; /**< the overlay's video channel, null until set up */
    uint16_t pal15[256];            /**< 5-5-5, kept though nothing reads it */
#endif
#if NUV_FOR_LINUX || NUV_FOR_BEOS
    /* The tail of Linux and BeOS. */
    uint32_t pal32[256];              /**< 0x00RRGGBB */
    uint16_t pal16[256];              /**< 5-6-5 */
    uint16_t pal15[256];              /**< 5-5-5 */
    uint8_t pal8[256];                /**< pixel values of an 8-bit display */
    NUV_SCREEN_BENAPHORE* bitmaplock; /**< BeOS blitter */
    NUV_SCREEN_BENAPHORE* startblit;  /**< BeOS blitter */
    NUV_SCREEN_BENAPHORE* blitdone;   /**< BeOS blitter */
    int32_t blitthread;               /**< BeOS blitter */
    int32_t locked;                   /**< the game holds the back buffer */
    int32_t blitrunning;              /**< BeOS blitter */
    NUV_SCREEN_REGION* region;        /**< rectangles modified since the last presentation */
    NUV_SCREEN_REGION* clipregion;    /**< BeOS: the part of the display that may be drawn */
    int32_t scale;                    /**< requested scale, 1 or 2 */
    int32_t d_scale;                  /**< scale in effect */
#endif
} Nuv_ScreenDesc;

/** The one screen record; null when no screen exists. Set by
    Nuv_ScreenCreate, cleared by Nuv_ScreenClose. */
NUV_EXPORT extern Nuv_ScreenDesc* Nuv_Screen;
/** Frame cap in frames per second, 30 at start (set with
    Nuv_ScreenSetMaxFPS); 0 or less presents every frame unpaced. */
NUV_EXPORT extern int32_t Nuv_ScreenFPS;
/** Non-zero (the start value) lets a late frame make the next one skipped,
    at most two in a row (set with Nuv_ScreenSkipEnable). */
NUV_EXPORT extern int32_t Nuv_ScreenSkipEnabled;
/** Widths of the display modes the library knows: 320, 640, 800, 1024. Only
    QNX reads them. */
NUV_EXPORT extern const int32_t Nuv_SpaceWidths[4];
/** Heights of the same modes: 240, 480, 600, 768. */
NUV_EXPORT extern const int32_t Nuv_SpaceHeights[4];
#if NUV_FOR_QNX
/** QNX only: nonzero while full screen is on (keypad Enter, or the window
    manager). */
NUV_EXPORT extern uint8_t Nuv_ScreenFull;
#endif

/** Creates the screen: a back buffer of width x height bytes (one byte per
    pixel whatever depth says; contents undefined), an empty region, and the
    platform's window, not yet shown. Sizes must be 1 to 16383. A screen that
    exists already is closed first. True on success; false after
    "Nuv_ScreenCreate: bad size <w>x<h>", "Nuv_ScreenCreate: no title" (a
    null title) or "Nuv_ScreenCreate: Failed" (out of memory), with no
    screen left. From a hook: "Nuv_ScreenCreate: refused in a hook", false,
    the screen left as it was.

    Ends the process with status 1 when the display cannot be used, after
    one of the lines "Couldn not open display [<DISPLAY>]",
    "Unable to find visual setting", "Unsupported visual" or
    "ACK! Couldn't create Nuv_XScreen!" (Linux). BeOS chooses a window or full
    screen; on QNX a second screen is refused: "ACK! Nuv_Screen already
    exists!" and the process ends with status 1.

    BeOS takes depths 8 and 16 only: any other depth (32 among them) enters
    the debugger with "ACK!  depth!=8!". Either depth gets a back buffer of
    one byte per pixel to draw in, and full screen is always an 8-bit mode.
    BeOS also fails ("Nuv_ScreenCreate: Failed") when a screen semaphore or
    the input thread "MouseThread" cannot be made. */
NUV_EXPORT bool Nuv_ScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth);
/** Linux: maps the window, waits for it to be shown, starts the input thread
    "IO_Thread" and switches the display's key auto-repeat off (for the whole
    X display, until the screen is closed); show is ignored; true. Without a
    screen: "Nuv_ScreenShow: Unimplemented", false. BeOS and QNX can also
    hide, and call the init hook when showing (without a screen too, and
    then print nothing). */
NUV_EXPORT bool Nuv_ScreenShow(bool show);
/** Destroys the window (joining the input thread, restoring key repeat),
    frees the record, its buffers and region, and sets Nuv_Screen to null.
    Without a screen: "Nuv_ScreenClose: Unimplemented" (BeOS and QNX print
    nothing; QNX still calls the cleanup hook). BeOS and QNX call the
    cleanup hook first. From a hook: "Nuv_ScreenClose: refused in a hook",
    and the screen stays. */
NUV_EXPORT void Nuv_ScreenClose(void);
/** Ends a frame. First, once the window was asked to close, calls the quit
    hook, or, when the quit slot is null, ends the process with status 0.
    Then presents the modified rectangles (unless this frame is skipped),
    empties the region, and sleeps until the frame is due under the cap
    Nuv_ScreenFPS, or marks the next frame skipped when this one is more than
    a frame late (at most two in a row, if Nuv_ScreenSkipEnabled). Every 256
    frames it prints "<rate> fps, skipped <n>". From a hook it does nothing
    but print "Nuv_ScreenFlip: refused in a hook"; from the quit hook it
    presents without calling that hook again (QNX: nothing, Nuv_Screen is
    null by then). Do not hold a lock a hook takes across it.

    BeOS, on another workspace: a window is not presented but the frame cap
    holds (the flip still sleeps); full screen stalls the presentation, and
    so the flips, until the player comes back, when the mode is cleared and
    the whole back buffer presented again. */
NUV_EXPORT void Nuv_ScreenFlip(void);

/** Fills desc with the back buffer's address and layout and marks it held
    by the game (locked); true. False without a screen (QNX: also while it
    is held). BeOS waits for the blitter thread. */
NUV_EXPORT bool Nuv_ScreenGetBackBuffer(Nuv_BackBufferDesc* desc);
/** Ends the hold taken by Nuv_ScreenGetBackBuffer. */
NUV_EXPORT void Nuv_ScreenReleaseBackBuffer(void);
/** Marks a rectangle (right and bottom one past it) to be presented by the
    next flip; left = -1 marks the whole back buffer and the other arguments
    are ignored. Rectangles are kept unchanged, neither merged nor clipped;
    while frames are skipped they accumulate. A hook may mark: its
    rectangles wait for the game's next flip. BeOS: so do the game's marks
    made outside its hold of the back buffer (between
    Nuv_ScreenGetBackBuffer and Nuv_ScreenReleaseBackBuffer), since
    "Blitter Thread" and a scale change on "MouseThread" present from the
    rectangles under that hold. */
NUV_EXPORT void Nuv_ScreenAddModifiedRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
/** Replaces the back buffer: the screen frees the current one and takes
    ownership of buffer, a block from malloc (freed when replaced or when the
    screen closes), with its own pitch. Passing the current buffer changes
    nothing, not even the pitch. True; false without a screen, for a null
    buffer, and for a pitch below the width (the screen keeps its own). */
NUV_EXPORT bool Nuv_ScreenSetBackBuffer(void* buffer, int32_t pitch);
#if NUV_FOR_LINUX || NUV_FOR_BEOS
/** Sets every back-buffer byte to value; marks nothing modified. Without a
    screen: "Nuv_ScreenClear: Unimplemented". Linux and BeOS only. */
NUV_EXPORT void Nuv_ScreenClear(int32_t value);
#endif

/** colours[i] becomes colour index first + i, for count entries; indices
    outside 0..255 are ignored. A nonzero update presents the whole screen at
    once (unpaced), or, while the game holds the back buffer, marks it all for
    the next flip. With update 0 the new colours reach only what is
    presented from then on (a BeOS full-screen mode's palette changes at
    once): mark the whole screen to show them everywhere, as a palette fade
    does. BeOS and QNX also hand the palette to the system. From a
    hook, update set fills the tables (and hands the palette on) but
    presents nothing: "Nuv_ScreenSetColorList: refused in a hook". */
NUV_EXPORT void Nuv_ScreenSetColorList(const Nuv_ColorEntry* colours, int32_t first, int32_t count,
                                       int32_t update);
/** Linux: prints "Nuv_ScreenGetColorList: Unimplemented" and fills nothing.
    BeOS and QNX fill count entries from index first. */
NUV_EXPORT void Nuv_ScreenGetColorList(Nuv_ColorEntry* colours, int32_t first, int32_t count);

/** Resizes the window to scale times the back buffer and makes scale the
    scale in effect; only 1 and 2 are accepted, other values are ignored.
    Presents nothing: mark the whole screen modified afterwards. Keypad Enter
    does the same from the input thread on Linux. QNX: 0 picks the largest
    scale that fits the desktop; with the video overlay any scale up to the
    largest that fits the desktop is accepted, and without it a scale above
    2 gives 2; scales below 0 are ignored. */
NUV_EXPORT void Nuv_ScreenSetScale(int32_t scale);
/** Linux: does nothing, false. BeOS switches between full screen and window
    and returns the state now in effect (from a hook:
    "Nuv_ScreenSetFullscreen: refused in a hook", false); when the new
    backend cannot be made it prints "Nuv_ScreenSetFullscreen: Failed" and
    the game stays where it was; before Nuv_ScreenCreate it chooses full
    screen for the screen to come and returns on. QNX enlarges the window to
    the largest scale that fits and returns true. */
NUV_EXPORT bool Nuv_ScreenSetFullscreen(bool on);
/** Whether the screen is full screen: always false on Linux. */
NUV_EXPORT bool Nuv_ScreenIsFullscreen(void);
/** Stores fps in Nuv_ScreenFPS; the pacing starts a new schedule from the
    next frame. */
NUV_EXPORT void Nuv_ScreenSetMaxFPS(int32_t fps);
/** Stores on in Nuv_ScreenSkipEnabled. */
NUV_EXPORT void Nuv_ScreenSkipEnable(bool on);
/** BeOS: presents from a blitter thread when on. Linux and QNX: nothing. */
NUV_EXPORT void Nuv_ScreenSetMultithreaded(bool on);

/** Linux: returns show; the pointer stays hidden over the window (games draw
    their own). BeOS and QNX show or hide it, and show it over the window
    until the game hides it: a game that draws its own pointer calls this with
    false after Nuv_ScreenCreate (QNX does nothing without a screen). */
NUV_EXPORT bool Nuv_ScreenShowCursor(bool show);
/** Stores the last pointer position, in back-buffer pixels; (0, 0) before any
    pointer event. True; false without a screen. */
NUV_EXPORT bool Nuv_ScreenGetCursorPos(int32_t* x, int32_t* y);
/** Moves the pointer to window pixel (x, y), not multiplied by the scale;
    returns 0. Without a screen: "Nuv_ScreenSetCursorPos: Unimplemented",
    -1 (BeOS moves the pointer all the same and returns its status). */
NUV_EXPORT int32_t Nuv_ScreenSetCursorPos(int32_t x, int32_t y);
#if NUV_FOR_QNX
/** QNX only: the window's position on the desktop, each coordinate as an
    unsigned 16-bit number (a window at x = -5 reports 65531); true. */
NUV_EXPORT bool Nuv_ScreenGetPosition(int32_t* x, int32_t* y);
/** QNX only: the requested scale. */
NUV_EXPORT int32_t Nuv_ScreenGetScale(void);
#endif
#if NUV_FOR_BEOS
/** BeOS only (whose games are built with NUV_PLATFORM_BEOS): the window's
    top-left corner on the screen, true; in full screen 0, 0. False without a
    screen. */
NUV_EXPORT bool Nuv_ScreenGetPosition(int32_t* x, int32_t* y);
/** BeOS only: the scale last asked for (1 or 2); in full screen the scale in effect
    (d_scale) follows the picture's size instead. 0 without a screen. */
NUV_EXPORT int32_t Nuv_ScreenGetScale(void);
#endif
#if NUV_FOR_LINUX
/** Linux only: prints "Nuv_ScreenGetPosition: Unimplemented", false (the
    first argument is ignored). BeOS and QNX report the window position with
    two arguments. */
NUV_EXPORT bool Nuv_ScreenGetPosition(void* unused, int32_t* x, int32_t* y);
#endif
/** Linux: prints "Nuv_ScreenSetPosition: Unimplemented", false. BeOS and QNX
    move the window. */
NUV_EXPORT bool Nuv_ScreenSetPosition(int32_t x, int32_t y);
/** Linux: prints "Nuv_ScreenSetTitle: not implemented". BeOS and QNX retitle
    the window. */
NUV_EXPORT void Nuv_ScreenSetTitle(const char* title);

/** @name Reading what the input thread changes
    Header-only (nothing exported): the input thread writes the scale and the
    pointer position while the game runs, so a plain read of those fields is
    a data race. These read them whole and atomically. Without a screen they
    answer scale 1 and pointer 0, 0: on QNX the screen goes (Nuv_Screen null)
    in the flip that calls the quit hook after a window-manager close, in the
    middle of the game's loop. A scale change (keypad Enter) presents
    nothing: when Nuv_ScreenLoadScale() differs from what the game last saw,
    it should mark the whole screen modified.
    @{ */
/** A field of Nuv_Screen that another thread may write, read atomically. */
static inline int32_t Nuv_ScreenLoadField(const int32_t* field) {
    return __atomic_load_n(field, __ATOMIC_RELAXED);
}
/** The scale in effect (d_scale), 1 or 2; 1 without a screen. */
static inline int32_t Nuv_ScreenLoadScale(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    return s ? Nuv_ScreenLoadField(&s->d_scale) : 1;
}
/** The last pointer x (mousex), in back-buffer pixels; 0 without a screen. */
static inline int32_t Nuv_ScreenLoadMouseX(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    return s ? Nuv_ScreenLoadField(&s->mousex) : 0;
}
/** The last pointer y (mousey), in back-buffer pixels; 0 without a screen. */
static inline int32_t Nuv_ScreenLoadMouseY(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    return s ? Nuv_ScreenLoadField(&s->mousey) : 0;
}
/** @} */

NUV_END_C

#undef NUV_SCREEN_REGION
#undef NUV_SCREEN_BENAPHORE

#endif
