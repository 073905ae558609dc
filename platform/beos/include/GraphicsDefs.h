#ifndef BEKITS_GRAPHICSDEFS_H
#define BEKITS_GRAPHICSDEFS_H

/* Interface Kit: colours, pixel formats and screen rectangles. */

#include "SupportDefs.h"

/* Inclusive rectangle of screen pixels. */
struct clipping_rect {
    int32 left, top, right, bottom;
};

struct rgb_color {
    uint8 red, green, blue, alpha;
};

/* Pixel formats of bitmaps and frame buffers. 15-bit pixels are 0RRRRRGG
   GGGBBBBB and 16-bit ones RRRRRGGG GGGBBBBB, as native 16-bit words. */
enum color_space {
    B_NO_COLOR_SPACE = 0,
    B_RGB32 = 0x0008,  /* blue, green, red, unused: 4 bytes a pixel (0x00RRGGBB words) */
    B_RGBA32 = 0x2008, /* blue, green, red, alpha: 4 bytes a pixel */
    B_RGB24 = 0x0003,  /* blue, green, red: 3 bytes a pixel */
    B_CMAP8 = 0x0004,  /* palette indices: 1 byte a pixel */
    B_RGB16 = 0x0005,
    B_RGB15 = 0x0010
};

#endif
