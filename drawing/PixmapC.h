#ifndef NUV_DRAWING_PIXMAPC_H
#define NUV_DRAWING_PIXMAPC_H

// Portable routines that no deliverable's routine table names, so the
// library keeps them to itself: a processor without the hand-written
// versions takes them for its table.

#include "NuvLib/Pixmap.h"

NUV_BEGIN_C

/* One-times conversions: destination pixel (x + i, y + j) becomes
   table[source pixel (x + i, y + j)]. */
void Nuv_C_PixmapConvertRect8to16(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                  int32_t dstPitch, int32_t x, int32_t y, int32_t w, int32_t h,
                                  const uint16_t* table);
void Nuv_C_PixmapConvertRect8to32(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                  int32_t dstPitch, int32_t x, int32_t y, int32_t w, int32_t h,
                                  const uint32_t* table);
/* Copies w x h bytes; source and destination must not overlap. */
void Nuv_C_PixmapCopyRect8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                           int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w,
                           int32_t h);
/* Copies every source byte that differs from maskValue. */
void Nuv_C_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                     int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                     int32_t dstY, int32_t w, int32_t h, int32_t maskValue);
/* Sets w x h bytes to the low byte of value. */
void Nuv_C_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                           int32_t h, int32_t value);

NUV_END_C

#endif
