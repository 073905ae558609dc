#ifndef NUV_PLATFORM_PHOTON_DRAW_H
#define NUV_PLATFORM_PHOTON_DRAW_H

/** @file
    Drawing into windows. Drawing goes to the region chosen by PgSetRegion
    and is held in the draw buffer until PgFlush (or a full buffer) puts it
    on the window. Positions are in window pixels; what falls outside the
    window is clipped. */

#include "photon/Window.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The region of a window, for PgSetRegion; 0 for none. */
NUV_PHOTON_API long PtWidgetRid(PtWidget_t* widget);
/** Draws into that window from now on. Returns the previous region. */
NUV_PHOTON_API long PgSetRegion(long rid);
/** Bytes of drawing held before they are flushed by themselves. */
NUV_PHOTON_API int PgSetDrawBufferSize(unsigned size);

/** Sets num_colors palette entries, from first_color on, to palette[0 ...]
    (num_colors -1 releases a cached palette; the layer caches none). The
    palette stays for later images. palette_id, tag and the mode in flags
    (Pg_PALSET_SOFT or another) are not used: every palette is the
    window's own. */
#define Pg_PALSET_SOFT 0
#define Pg_PALSET_HARD 1
#define Pg_PALSET_HARDINACTIVE 2
#define Pg_PALSET_HARDLOCKED 3
NUV_PHOTON_API int PgSetPalette(const PgColor_t* palette, long palette_id, short first_color,
                                short num_colors, int flags, long tag);
/** An image of size pixels with bpl bytes per line at pos. Type
    Pg_IMAGE_PALETTE_BYTE: one byte per pixel, through the palette (as it is
    at this call). Returns -1 for another type. */
#define Pg_IMAGE_PALETTE_BYTE 0x10
NUV_PHOTON_API int PgDrawImagemx(const void* image, int type, const PhPoint_t* pos,
                                 const PhDim_t* size, int bpl, long tag);
/** The colour of filled shapes; returns the previous one. */
NUV_PHOTON_API PgColor_t PgSetFillColor(PgColor_t colour);
/** The rectangle with corners (ulx, uly) and (lrx, lry), both inside;
    flags Pg_DRAW_FILL fills it (nothing else is drawn). */
#define Pg_DRAW_FILL 0x20
NUV_PHOTON_API int PgDrawIRect(int ulx, int uly, int lrx, int lry, unsigned flags);
/** Puts what was drawn on the windows. */
NUV_PHOTON_API int PgFlush(void);

#ifdef __cplusplus
}
#endif

#endif
