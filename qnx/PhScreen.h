#ifndef NUV_QNX_PHSCREEN_H
#define NUV_QNX_PHSCREEN_H

// The Photon side of the QNX screen, shared by the window code and the
// presentation code. Everything here runs on the Photon thread unless it
// says otherwise.

#include <Pt.h>

#include <cstdint>

#include "NuvLib/Screen.h"
#include "display/Backend.h"

// Nuv_Screen, which the game's thread clears in its flip while the Photon
// thread handles events: read and written whole.
inline Nuv_ScreenDesc* Nuv_PhScreen() {
    return __atomic_load_n(&Nuv_Screen, __ATOMIC_ACQUIRE);
}
inline void Nuv_PhSetScreen(Nuv_ScreenDesc* s) {
    __atomic_store_n(&Nuv_Screen, s, __ATOMIC_RELEASE);
}

// Nuv_ScreenFull, written on the Photon thread and read on both.
inline bool Nuv_PhFullScreen() {
    return __atomic_load_n(&Nuv_ScreenFull, __ATOMIC_RELAXED) != 0;
}

// The window widget of the screen; null without a screen.
inline PtWidget_t* Nuv_PhWindow() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    return s ? static_cast<PtWidget_t*>(s->backend) : nullptr;
}

inline PgScalerProps_t& Nuv_PhScalerProps(Nuv_ScreenDesc* s) {
    static_assert(sizeof(PgScalerProps_t) == sizeof(s->scalerprops), "scaler record size");
    return *reinterpret_cast<PgScalerProps_t*>(s->scalerprops);
}

// The window manager asked to close the window; read by the game's flip.
bool Nuv_PhQuitRequested();
// On the game's thread, once the window manager closed the window: from now
// on there is no screen, and the record waits on the Photon thread for
// Nuv_ScreenClose (or the next Nuv_ScreenCreate) to free it and its window.
void Nuv_PhLeaveScreen();

// An expose or scale change: the window, palette and picture are asserted
// again at the first flip 100 ms later.
void Nuv_PhScheduleActivation();

// The visible desktop rectangle.
PhRect_t Nuv_PhVisibleDesktop();
// The largest scale the window may take: 2 without the overlay, with it
// what fits the visible desktop (at least 1).
int32_t Nuv_PhLargestScale(const Nuv_ScreenDesc* s);
// Places the window in the middle of the visible desktop.
void Nuv_PhCentreWindow();
// Sets one resource of the window.
void Nuv_PhSetResource(long type, long value, long len = 0);
void Nuv_PhSetDim(int32_t width, int32_t height);
void Nuv_PhSetPos(int32_t x, int32_t y);
// Hands pal32 to Photon.
void Nuv_PhSetPalette();

// Sets the overlay up (again) for the window as it is now; false when
// there is no channel or no RGB565 format. Ends the process when the
// scaler refuses the configuration.
bool Nuv_PhOverlaySetUp();
// Where the picture begins in the window: at its corner, or in full screen
// centred on the visible desktop.
PhPoint_t Nuv_PhPictureOffset(const Nuv_ScreenDesc* s);
// Paints the window (or the full-screen area) in the chroma colour.
void Nuv_PhFillWindow();
// Gives the plain path a display buffer for the picture at scale; false,
// with a line and nothing changed, when it cannot be had.
bool Nuv_PhSizePlainBuffer(Nuv_ScreenDesc* s, int32_t scale);
// The plain path for the rest of the screen's life, when the overlay cannot
// be had or is lost: the palette image at the requested scale up to 2 (1
// when its display buffer cannot be had), outside full screen, all of the
// picture marked for the next flip.
void Nuv_PhUsePlainPath(Nuv_ScreenDesc* s);
// Applies scale s (0: the largest that fits the desktop).
void Nuv_PhApplyScale(int32_t s);

#endif
