// The QNX deliverable's routine table: plain x86 routines only, so the x86
// masked copy and fill rather than the MMX ones.

#define NUV_TABLE_X86_MASKED_COPY Nuv_X86_PixmapCopyRect8MaskSource
#define NUV_TABLE_X86_FILL Nuv_X86_PixmapFillRect8
#include "drawing/PixmapTable.h"
