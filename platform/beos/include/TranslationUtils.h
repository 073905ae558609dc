#ifndef BEKITS_TRANSLATIONUTILS_H
#define BEKITS_TRANSLATIONUTILS_H

/* Translation Kit: reading image files into bitmaps. */

#include "Bitmap.h"

class BTranslatorRoster;

class BEKITS_EXPORT BTranslationUtils {
  public:
    /* The image in file `name` (PNG, JPEG, GIF, BMP, TIFF, ...) decoded
       into a new bitmap that the caller deletes: B_RGBA32 for a picture
       with alpha, B_RGB32 otherwise. Null when no translator reads it, the
       file is damaged or cut short, or the picture is larger than a bitmap
       can hold (found from its header, before decoding). */
    static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
};

#endif
