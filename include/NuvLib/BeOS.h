#ifndef NUVLIB_BEOS_H
#define NUVLIB_BEOS_H

/* What only the BeOS deliverable has: drawing straight into the frame
   buffer, and the keyboard's state. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Export.h"
#include "NuvLib/Screen.h"

#if !NUV_FOR_BEOS
/* Linking NuvLib_BeOS defines NUV_PLATFORM_BEOS. */
#error "NuvLib/BeOS.h is for games built with NUV_PLATFORM_BEOS"
#endif

NUV_BEGIN_C

/** Takes the frame buffer for drawing straight into it through the
    record's d_buffer, d_pitch, d_depth and clipregion: in full screen waits
    until the mode is connected (true), in a window false while the window
    has no frame buffer (hidden, on another workspace, closing). Give it back
    with Nuv_ScreenDirectReleaseBuffer. */
NUV_EXPORT bool Nuv_ScreenDirectGetBuffer(void);
NUV_EXPORT void Nuv_ScreenDirectReleaseBuffer(void);
/** pal8 for colour indices first to first + count - 1: the nearest colours
    of the system palette, which an 8-bit window shows. */
NUV_EXPORT void Nuv_ScreenDirectSetPalette8(const Nuv_ColorEntry* colours, int32_t first,
                                            int32_t count);
/** map[k] becomes 0x80 while BeOS key code k (0 to 127) is held and 0
    otherwise, as "MouseThread" last saw the keyboard; bytes 128 to 255 are
    left as they were. True when some key is held. */
NUV_EXPORT bool Nuv_KeyGetMap(uint8_t* map);

NUV_END_C

#endif
