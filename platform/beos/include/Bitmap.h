#ifndef BEKITS_BITMAP_H
#define BEKITS_BITMAP_H

/* Interface Kit: an off-screen bitmap. */

#include "GraphicsDefs.h"
#include "Rect.h"

class BEKITS_EXPORT BBitmap {
  public:
    /* Rows of the bounds' width, each aligned on a long word. */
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
