// The QNX deliverable's routine table: the plain x86 conversions to 16 and
// 32 bits, copy, masked copy and fill, and no MMX; the portable routines
// for everything else, and on other processors.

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
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = Nuv_X86_PixmapCopyRect8MaskSource;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = Nuv_X86_PixmapFillRect8;
#else
Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16 = Nuv_C_PixmapConvertRect8to16;
Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32 = Nuv_C_PixmapConvertRect8to32;
Nuv_PixmapCopyRect8Func Nuv_PixmapCopyRect8 = Nuv_C_PixmapCopyRect8;
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = Nuv_C_PixmapCopyRect8MaskSource;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = Nuv_C_PixmapFillRect8;
#endif

NUV_END_C
