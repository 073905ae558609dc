#ifndef NUV_DISPLAY_SCREENCOMMON_H
#define NUV_DISPLAY_SCREENCOMMON_H

// The part of the screen API that every deliverable shares; each
// deliverable's own screen code does the rest.

#include <cstdint>

#include "NuvLib/Screen.h"

// pal32, pal16 and pal15 for colour indices first to first + count - 1 of
// the screen's record (components clamped to 0-255; indices outside the
// tables ignored).
void Nuv_ScreenFillColorTables(const Nuv_ColorEntry* colours, int32_t first, int32_t count);

// Copies the head of the screen's record (buffer, sizes, pitch, depth) to desc.
void Nuv_ScreenDescribeBackBuffer(const Nuv_ScreenDesc* screen, Nuv_BackBufferDesc* desc);

// Copies the head of the screen's record to desc and marks the back buffer
// held; false without a screen.
bool Nuv_ScreenTakeBackBuffer(Nuv_BackBufferDesc* desc);

#endif
