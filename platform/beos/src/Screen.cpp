#include "Screen.h"

// The system palette: a 6 x 6 x 6 colour cube (index 36 r + 6 g + b, each
// level a step of 51) and a ramp of 40 greys between black and white.

BScreen::BScreen() {}

rgb_color BScreen::ColorForIndex(uint8 index) {
    if (index < 216)
        return {uint8(index / 36 * 51), uint8(index / 6 % 6 * 51), uint8(index % 6 * 51), 255};
    const uint8 grey = uint8((index - 215) * 255 / 41);
    return {grey, grey, grey, 255};
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8) {
    int32 best = 0;
    int32 bestDistance = 1 << 30;
    for (int32 i = 0; i < 256; ++i) {
        const rgb_color c = ColorForIndex(uint8(i));
        const int32 dr = c.red - red, dg = c.green - green, db = c.blue - blue;
        const int32 distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8(best);
}
