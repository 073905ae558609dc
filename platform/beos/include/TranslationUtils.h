#ifndef BEKITS_TRANSLATIONUTILS_H
#define BEKITS_TRANSLATIONUTILS_H

/* Translation Kit: reading image files into bitmaps. */

#include "Bitmap.h"

class BTranslatorRoster;

class BEKITS_EXPORT BTranslationUtils {
  public:
    /* The image in file `name` (PNG, JPEG, GIF, BMP, TIFF, ...) decoded
       into a new B_RGB32 bitmap that the caller deletes; null when no
       translator reads it. */
    static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
};

#endif
