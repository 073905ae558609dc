#ifndef NUV_PLATFORM_PHOTON_SCREENCONTROL_H
#define NUV_PLATFORM_PHOTON_SCREENCONTROL_H

/** @file
    The control interface's desktop half: input and window-manager events as
    a user and the window manager would cause them, the desktop's size and
    scaler, and what the screen shows. Events are queued to the loop's
    thread in order and reach the window they are meant for (keys: the
    focused window; pointer: the window under the pointer, or the one a held
    button was pressed in; the rest: the frontmost window). */

#include "photon/Window.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The desktop is width x height (default 1024 x 768). Call before the
    first window; later calls move nothing. Returns -1 for a size the
    desktop refuses. */
NUV_PHOTON_API int PhCtlSetDesktopSize(int width, int height);
/** The desktop's depth: 8, 15, 16 or 32 bits (default 32; the environment
    variable NUV_PHOTON_DESKTOP=WIDTHxHEIGHTxDEPTH chooses the mode too).
    At 8 bits the palette handed to PgSetPalette is the display's. Returns
    -1 for another depth. */
NUV_PHOTON_API int PhCtlSetDesktopDepth(int depth);
NUV_PHOTON_API int PhCtlDesktopDepth(void);
/** How a colour shows on the desktop at its depth (and palette). */
NUV_PHOTON_API PgColor_t PhCtlShownColour(PgColor_t colour);
/** Whether the scaler lists RGB565 among its formats (default 1), and
    whether there is a scaler at all (default 1). */
NUV_PHOTON_API void PhCtlOfferRgb565(int offered);
NUV_PHOTON_API void PhCtlOfferScaler(int offered);

/** A key event with these flags (Pk_KF_*), symbols as in PhKeyEvent_t. */
NUV_PHOTON_API void PhCtlKey(unsigned long cap, unsigned long sym, unsigned long flags);
/** The pointer moves to (x, y) on the desktop. */
NUV_PHOTON_API void PhCtlPointerMove(int x, int y);
/** A button (Ph_BUTTON_*) goes down or up where the pointer is. */
NUV_PHOTON_API void PhCtlButton(unsigned button, int down);
/** An expose of the frontmost window with these rectangles (window
    coordinates, corners inside). */
NUV_PHOTON_API void PhCtlExpose(const PhRect_t* rects, int count);
/** The window manager's notice to the frontmost window's callback: flag
    Ph_WM_CLOSE, Ph_WM_FOCUS (state Ph_WM_STATE_FOCUS_LOST or 0), Ph_WM_MOVE
    to (x, y), or any other flag. */
NUV_PHOTON_API void PhCtlWindowEvent(unsigned long flag, unsigned long state, int x, int y);
/** A window-manager event (Ph_EV_WM) with subtype and first data word. */
NUV_PHOTON_API void PhCtlWmEvent(unsigned subtype, long word);
/** Returns once every event queued before has been handled. Not on the
    loop's thread. */
NUV_PHOTON_API void PhCtlSync(void);

/** What a person would see: the desktop with its windows and the overlay,
    as width x height 0x00RRGGBB pixels into pixels (which holds
    width * height); returns -1 when the sizes differ. */
NUV_PHOTON_API int PhCtlReadScreen(uint32_t* pixels, int width, int height);
/** The same, as a PNG file. Returns 0, or -1. */
NUV_PHOTON_API int PhCtlWritePng(const char* path);
/** Whether the pointer is shown over the frontmost window. */
NUV_PHOTON_API int PhCtlCursorShown(void);
/** The frontmost realized window's area on the desktop; -1 when none. */
NUV_PHOTON_API int PhCtlWindowArea(int* x, int* y, int* width, int* height);
/** Shows the desktop in an X11 window on $DISPLAY whose keys and pointer
    come in as the desktop's (the environment variable NUV_DESKTOP_VIEWER=1
    does so for the whole process). Returns 0, or -1 without a display. */
NUV_PHOTON_API int PhCtlShowViewer(void);

#ifdef __cplusplus
}
#endif

#endif
