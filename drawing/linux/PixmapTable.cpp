// The Linux deliverable's routine table, which the BeOS deliverable shares:
// on x86 the MMX masked copy and fill, assuming a processor with MMX.

#define NUV_TABLE_X86_MASKED_COPY Nuv_MMX_PixmapCopyRect8MaskSource
#define NUV_TABLE_X86_FILL Nuv_MMX_PixmapFillRect8
#include "drawing/PixmapTable.h"
