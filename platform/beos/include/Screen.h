#ifndef BEKITS_SCREEN_H
#define BEKITS_SCREEN_H

/* Interface Kit: the main screen and its system palette, the fixed 256
   colours of 8-bit desktop modes. */

#include "GraphicsDefs.h"

class BEKITS_EXPORT BScreen {
  public:
    BScreen();
    /* The system palette index nearest to the colour, as the palette's
       inverse colour table gives it: by the top 5 bits of each component. */
    uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ColorForIndex(uint8 index);
};

#endif
