#ifndef NUVLIB_PIXMAP_H
#define NUVLIB_PIXMAP_H

/** @file
    Pixel operations on 8-bit palettized pixmaps: conversion to 8, 16 and 32
    bits at one and two times scale, plain and masked copies, fills, and the
    table of routines the display code calls through.

    A source pixmap is a pointer to pixel (0, 0) and a pitch in bytes. A
    conversion's destination pitch counts destination pixels. The routines
    check and clip nothing: every rectangle must lie inside both pixmaps;
    negative widths or heights are empty rectangles. They work only on the
    caller's memory, own nothing and may run on any thread, several at once
    on different pixmaps. */

#include <stdint.h>

#include "NuvLib/Export.h"

NUV_BEGIN_C

/** An 8-to-8-bit conversion routine. */
typedef void (*Nuv_PixmapConvertRect8to8Func)(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                              int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                              int32_t h, const uint8_t* table);
/** An 8-to-16-bit conversion routine. */
typedef void (*Nuv_PixmapConvertRect8to16Func)(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint16_t* table);
/** An 8-to-32-bit conversion routine. */
typedef void (*Nuv_PixmapConvertRect8to32Func)(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint32_t* table);
/** A copy routine. */
typedef void (*Nuv_PixmapCopyRect8Func)(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                        int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                        int32_t dstY, int32_t w, int32_t h);
/** A masked copy routine. */
typedef void (*Nuv_PixmapCopyRect8MaskSourceFunc)(const uint8_t* src, int32_t srcPitch,
                                                  uint8_t* dst, int32_t dstPitch, int32_t srcX,
                                                  int32_t srcY, int32_t dstX, int32_t dstY,
                                                  int32_t w, int32_t h, int32_t maskValue);
/** A fill routine. */
typedef void (*Nuv_PixmapFillRect8Func)(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                        int32_t w, int32_t h, int32_t value);

/** @name The routine table
    Each deliverable sets it statically to the fastest versions it has (on
    x86 the hand-written ones, elsewhere the portable ones); nothing writes
    it afterwards, so any thread may call through it.
    @{ */
/** 8 to 8 bits through a table, 1x (a null table copies). */
NUV_EXPORT extern Nuv_PixmapConvertRect8to8Func Nuv_PixmapConvertRect8to8;
/** 8 to 16 bits, 1x. */
NUV_EXPORT extern Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16;
/** 8 to 32 bits, 1x. */
NUV_EXPORT extern Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32;
/** 8 to 8 bits, 2x. */
NUV_EXPORT extern Nuv_PixmapConvertRect8to8Func Nuv_PixmapConvertRect8to8x2;
/** 8 to 16 bits, 2x. */
NUV_EXPORT extern Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16x2;
/** 8 to 32 bits, 2x. */
NUV_EXPORT extern Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32x2;
/** Plain copy. */
NUV_EXPORT extern Nuv_PixmapCopyRect8Func Nuv_PixmapCopyRect8;
/** Copy of the bytes that differ from the mask value. */
NUV_EXPORT extern Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource;
/** Fill. */
NUV_EXPORT extern Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8;
/** @} */

/** @name Portable routines
    @{ */
/** One-times conversions: destination pixel (x + i, y + j) becomes
    table[source pixel (x + i, y + j)]. The 8-to-8 conversion with a null
    table is a plain copy through Nuv_PixmapCopyRect8. */
NUV_EXPORT void Nuv_C_PixmapConvertRect8to8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                            int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                            int32_t h, const uint8_t* table);
NUV_EXPORT void Nuv_C_PixmapConvertRect8to16(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                             int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                             int32_t h, const uint16_t* table);
NUV_EXPORT void Nuv_C_PixmapConvertRect8to32(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                             int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                             int32_t h, const uint32_t* table);

/** Two-times conversions: x, y, w and h are in destination (doubled)
    coordinates; destination pixel (X, Y) becomes table[source (X / 2, Y / 2)].
    The table must not be null. */
NUV_EXPORT void Nuv_C_PixmapConvertRect8to8x2(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                              int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                              int32_t h, const uint8_t* table);
NUV_EXPORT void Nuv_C_PixmapConvertRect8to16x2(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint16_t* table);
NUV_EXPORT void Nuv_C_PixmapConvertRect8to32x2(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint32_t* table);

/** Copies w x h bytes; source and destination must not overlap. */
NUV_EXPORT void Nuv_C_PixmapCopyRect8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                      int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                      int32_t dstY, int32_t w, int32_t h);
/** Copies every source byte that differs from maskValue. */
NUV_EXPORT void Nuv_C_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                                int32_t dstPitch, int32_t srcX, int32_t srcY,
                                                int32_t dstX, int32_t dstY, int32_t w, int32_t h,
                                                int32_t maskValue);
/** Sets w x h bytes to the low byte of value. */
NUV_EXPORT void Nuv_C_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                      int32_t w, int32_t h, int32_t value);

/** @} */

/** @name Hand-written x86 and MMX versions
    The same results as the portable routines they stand in for. Built for
    x86 processors only (32 and 64 bits).
    @{ */
/** The x86 version of Nuv_C_PixmapConvertRect8to16. */
NUV_EXPORT void Nuv_X86_PixmapConvertRect8to16(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint16_t* table);
/** The x86 version of Nuv_C_PixmapConvertRect8to32. */
NUV_EXPORT void Nuv_X86_PixmapConvertRect8to32(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint32_t* table);
/** The x86 version of Nuv_C_PixmapCopyRect8. */
NUV_EXPORT void Nuv_X86_PixmapCopyRect8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                        int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                        int32_t dstY, int32_t w, int32_t h);
/** The x86 version of Nuv_C_PixmapCopyRect8MaskSource. */
NUV_EXPORT void Nuv_X86_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch,
                                                  uint8_t* dst, int32_t dstPitch, int32_t srcX,
                                                  int32_t srcY, int32_t dstX, int32_t dstY,
                                                  int32_t w, int32_t h, int32_t maskValue);
/** The x86 version of Nuv_C_PixmapFillRect8. */
NUV_EXPORT void Nuv_X86_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                        int32_t w, int32_t h, int32_t value);
/** The MMX version of Nuv_C_PixmapFillRect8. */
NUV_EXPORT void Nuv_MMX_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                        int32_t w, int32_t h, int32_t value);
/** The MMX version of Nuv_C_PixmapCopyRect8MaskSource. */
NUV_EXPORT void Nuv_MMX_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch,
                                                  uint8_t* dst, int32_t dstPitch, int32_t srcX,
                                                  int32_t srcY, int32_t dstX, int32_t dstY,
                                                  int32_t w, int32_t h, int32_t maskValue);

/** @} */

/** Flood fill of a one-bit-per-pixel bitmap (leftmost pixel in a byte's top
    bit) of height rows of pitch bytes, from (x, y). A zero colour changes
    nothing; any other colour sets the 4-connected clear pixels around the
    seed. Ends the process with status 1 through Nuv_Debugger on arguments it
    cannot work with: a null bitmap, a seed outside the bitmap, or a size,
    pitch or bpp below 1 (the line "fill_area(<address>,<arguments>) error",
    then "ERROR: fill_area error!"), or bpp above 1
    ("ERROR: fill_area, bpp!=1"). Running out of memory for the seeds
    aborts the process. */
NUV_EXPORT void fill_area(uint8_t* bitmap, int32_t width, int32_t height, int32_t bpp,
                          int32_t pitch, int32_t x, int32_t y, int32_t colour);
/** fill_area with colour 1: sets the clear pixels around (x, y). */
NUV_EXPORT void fill_area_mono_white(uint8_t* bitmap, int32_t width, int32_t height, int32_t pitch,
                                     int32_t x, int32_t y);
/** fill_area with colour 0: prints "fill area mono black" and changes
    nothing. */
NUV_EXPORT void fill_area_mono_black(uint8_t* bitmap, int32_t width, int32_t height, int32_t pitch,
                                     int32_t x, int32_t y);

NUV_END_C

#endif
