#ifndef NUV_DRAWING_PIXMAPTABLE_H
#define NUV_DRAWING_PIXMAPTABLE_H

// The routine table, defined once per deliverable by a source that includes
// this header after naming the x86 masked copy and fill it takes
// (NUV_TABLE_X86_MASKED_COPY, NUV_TABLE_X86_FILL). On x86 the table takes
// the hand-written conversions to 16 and 32 bits and copy too; elsewhere,
// and for everything else, the portable routines.

#include "NuvLib/Pixmap.h"

NUV_BEGIN_C

Nuv_PixmapConvertRect8to8Func Nuv_PixmapConvertRect8to8 = Nuv_C_PixmapConvertRect8to8;
Nuv_PixmapConvertRect8to8Func Nuv_PixmapConvertRect8to8x2 = Nuv_C_PixmapConvertRect8to8x2;
Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16x2 = Nuv_C_PixmapConvertRect8to16x2;
Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32x2 = Nuv_C_PixmapConvertRect8to32x2;

#if defined(__i386__) || defined(__x86_64__)
Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16 = Nuv_X86_PixmapConvertRect8to16;
Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32 = Nuv_X86_PixmapConvertRect8to32;
Nuv_PixmapCopyRect8Func Nuv_PixmapCopyRect8 = Nuv_X86_PixmapCopyRect8;
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = NUV_TABLE_X86_MASKED_COPY;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = NUV_TABLE_X86_FILL;
#else
Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16 = Nuv_C_PixmapConvertRect8to16;
Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32 = Nuv_C_PixmapConvertRect8to32;
Nuv_PixmapCopyRect8Func Nuv_PixmapCopyRect8 = Nuv_C_PixmapCopyRect8;
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = Nuv_C_PixmapCopyRect8MaskSource;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = Nuv_C_PixmapFillRect8;
#endif

NUV_END_C

#endif
