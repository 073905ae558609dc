#ifndef BEKITS_BITMAP_H
#define BEKITS_BITMAP_H

/* Interface Kit: an off-screen bitmap. */

#include "Rect.h"

enum color_space {
    B_NO_COLOR_SPACE = 0,
    B_RGB32 = 1, /* blue, green, red, unused: 4 bytes a pixel */
    B_RGB24 = 2, /* blue, green, red: 3 bytes a pixel */
    B_CMAP8 = 3  /* system palette indices: 1 byte a pixel */
};

class BEKITS_EXPORT BBitmap {
  public:
    /* Rows of the bounds' width, each exactly that many pixels long. */
    BBitmap(BRect bounds, color_space space);
    virtual ~BBitmap();

    status_t InitCheck() const;
    BRect Bounds() const;
    void* Bits() const;
    int32 BitsLength() const;
    int32 BytesPerRow() const;
    color_space ColorSpace() const;

  private:
    BRect bounds;
    color_space space;
    int32 bytesPerRow;
    uint8* bits;
};

#endif
