#ifndef NUV_DISPLAY_SCREENCOMMON_H
#define NUV_DISPLAY_SCREENCOMMON_H

// The part of the screen API that every deliverable shares; each
// deliverable's own screen code does the rest.

#include <algorithm>
#include <cstdint>

#include "NuvLib/Screen.h"

// A colour component as every palette and table takes it: values outside
// 0-255 are 0 or 255 (a fade computed without clamping), never wrapped.
inline int32_t Nuv_ColorComponent(int32_t value) {
    return std::min(std::max(value, 0), 255);
}

// pal32, pal16 and pal15 for colour indices first to first + count - 1 of
// the screen's record (components clamped to 0-255; indices outside the
// tables ignored).
void Nuv_ScreenFillColorTables(const Nuv_ColorEntry* colours, int32_t first, int32_t count);

// Copies the head of the screen's record (buffer, sizes, pitch, depth) to desc.
void Nuv_ScreenDescribeBackBuffer(const Nuv_ScreenDesc* screen, Nuv_BackBufferDesc* desc);

// Copies the head of the screen's record to desc and marks the back buffer
// held; false without a screen.
bool Nuv_ScreenTakeBackBuffer(Nuv_BackBufferDesc* desc);

// A back buffer handed in must exist and have rows at least as long as the
// picture: the conversions read `width` bytes of each row.
inline bool Nuv_ScreenBackBufferFits(const Nuv_ScreenDesc* s, const void* buffer, int32_t pitch) {
    return buffer && pitch >= s->width;
}

// A hook may not present, close or create the screen: the input thread it
// runs on would tear down or race what the game's thread uses. Prints
// "<function>: refused in a hook" there and returns true.
bool Nuv_ScreenRefusedInHook(const char* function);

// Runs the cleanup hook, if any, as a hook: the screen is being closed or
// switched around it, so a close, flip, create or switch it asks for is
// refused with its line instead of tearing the screen down twice.
void Nuv_ScreenCallCleanup();

// Rectangles a hook marked wait outside the record until the next
// presentation takes them into `region`, on the presenting thread; with a
// null region they are dropped (the screen closes).
void Nuv_ScreenTakeHookRects(Nuv_Region* region);

// The start of every flip: when the window was asked to close, calls the
// quit hook (beforeHook first, when given), or ends the process without
// one. A flip the quit hook makes goes on without calling it again, so that
// its last frame is presented.
void Nuv_ScreenQuitStep(bool closeRequested, void (*beforeHook)() = nullptr);

// True, after "Nuv_ScreenCreate: bad size <w>x<h>", for a side below 1 or
// above 16383 (twice that still fits the 16-bit window coordinates of the
// window systems).
bool Nuv_ScreenSizeRefused(int32_t width, int32_t height);

#endif
