#ifndef NUV_DISPLAY_BACKEND_H
#define NUV_DISPLAY_BACKEND_H

// The seam between the screen API and the platform's display backend. The
// screen code owns the record; the backend owns the window, the display
// buffer's presentation and the input thread.

#include <cstdint>

#include "NuvLib/Screen.h"

// Offered by each backend. `backend` is the record's backend pointer.
void* Nuv_BackendCreate(const char* title, int32_t width, int32_t height, int32_t depth);
void Nuv_BackendDestroy(void* backend);
void Nuv_BackendShow(void* backend);
// Presents the record's modified rectangles and empties the region.
void Nuv_BackendBlit(void* backend);
void Nuv_BackendClear(void* backend, int32_t value);
// Resize runs with the backend's connection lock held (Lock/Unlock around
// it, or inside the input thread that already holds it). The lock counts
// for a thread that holds it already, so that a hook may call the screen
// functions that take it.
void Nuv_BackendLock(void* backend);
void Nuv_BackendUnlock(void* backend);
void Nuv_BackendResize(void* backend, int32_t width, int32_t height);
void Nuv_BackendWarpPointer(void* backend, int32_t x, int32_t y);
// The window was asked to close.
bool Nuv_BackendCloseRequested();

// Offered by the screen code to backends.
// Resizes the window for `scale` (1 or 2) and puts it into effect; the
// caller holds the backend's lock.
void Nuv_ScreenApplyScale(int32_t scale);
// Pixel layout of an 8-bit TrueColor display, from which the colour list
// fills pal8; all zero for other displays.
void Nuv_ScreenSetPal8Channels(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// Record fields that the input thread writes while the game's thread reads
// them (mousex, mousey, scale, d_scale, d_width, d_height): plain words,
// accessed whole.
inline int32_t Nuv_LoadShared(const int32_t& field) {
    return Nuv_ScreenLoadField(&field);
}
inline void Nuv_StoreShared(int32_t& field, int32_t value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

#endif
