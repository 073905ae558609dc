#include "Screen.h"

// The system palette: a 6 x 6 x 6 colour cube (index 36 r + 6 g + b, each
// level a step of 51) and a ramp of 40 greys between black and white.

namespace {

uint8 Nearest(int32 red, int32 green, int32 blue) {
    int32 best = 0;
    int32 bestDistance = 1 << 30;
    for (int32 i = 0; i < 256; ++i) {
        const rgb_color c = BScreen().ColorForIndex(uint8(i));
        const int32 dr = c.red - red, dg = c.green - green, db = c.blue - blue;
        const int32 distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8(best);
}

// The inverse colour table: for each colour of 5 bits a component (red
// highest), the index nearest to it, made once on first use.
struct Inversion {
    Inversion() {
        for (int32 i = 0; i < 32768; ++i) {
            // Each 5-bit level widened to 8 bits, so 31 is white.
            const int32 r = i >> 10, g = i >> 5 & 31, b = i & 31;
            map[i] = Nearest(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
        }
    }
    uint8 map[32768];
};

} // namespace

BScreen::BScreen() {}

rgb_color BScreen::ColorForIndex(uint8 index) {
    if (index < 216)
        return {uint8(index / 36 * 51), uint8(index / 6 % 6 * 51), uint8(index % 6 * 51), 255};
    const uint8 grey = uint8((index - 215) * 255 / 41);
    return {grey, grey, grey, 255};
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8) {
    static const Inversion inversion;
    return inversion.map[(red >> 3) << 10 | (green >> 3) << 5 | blue >> 3];
}
