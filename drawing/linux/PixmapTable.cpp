// The Linux deliverable's routine table. On x86 it takes the hand-written
// conversions to 16 and 32 bits, the x86 copy and the MMX masked copy and
// fill, assuming a processor with MMX; elsewhere the portable routines.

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
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = Nuv_MMX_PixmapCopyRect8MaskSource;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = Nuv_MMX_PixmapFillRect8;
#else
Nuv_PixmapConvertRect8to16Func Nuv_PixmapConvertRect8to16 = Nuv_C_PixmapConvertRect8to16;
Nuv_PixmapConvertRect8to32Func Nuv_PixmapConvertRect8to32 = Nuv_C_PixmapConvertRect8to32;
Nuv_PixmapCopyRect8Func Nuv_PixmapCopyRect8 = Nuv_C_PixmapCopyRect8;
Nuv_PixmapCopyRect8MaskSourceFunc Nuv_PixmapCopyRect8MaskSource = Nuv_C_PixmapCopyRect8MaskSource;
Nuv_PixmapFillRect8Func Nuv_PixmapFillRect8 = Nuv_C_PixmapFillRect8;
#endif

NUV_END_C
