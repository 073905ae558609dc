#ifndef NUV_DISPLAY_PICTUREPOINT_H
#define NUV_DISPLAY_PICTUREPOINT_H

// The back-buffer pixel under a pointer position. A full-screen picture is
// centred on a larger surface, so its offset comes off before the division
// by the scale; a position outside the picture is held at its edge, so that
// a game is never told of a pixel it does not have.

#include <algorithm>
#include <cstdint>

// Where the game's picture lies, in the pointer's coordinates.
struct Nuv_PicturePlace {
    int32_t left, top;     // where back-buffer pixel (0, 0) begins
    int32_t scale;         // pointer units per back-buffer pixel
    int32_t width, height; // the back buffer's size
};

struct Nuv_PicturePoint {
    int32_t x, y;   // the back-buffer pixel
    int32_t px, py; // the position, held inside the picture
    bool inside;    // the position was inside the picture
};

inline Nuv_PicturePoint Nuv_PictureLocate(const Nuv_PicturePlace& place, int32_t x, int32_t y) {
    const int32_t scale = std::max(1, place.scale);
    const int32_t right = place.left + std::max(1, place.width) * scale - 1;
    const int32_t bottom = place.top + std::max(1, place.height) * scale - 1;
    Nuv_PicturePoint point;
    point.px = std::clamp(x, place.left, right);
    point.py = std::clamp(y, place.top, bottom);
    point.inside = point.px == x && point.py == y;
    point.x = (point.px - place.left) / scale;
    point.y = (point.py - place.top) / scale;
    return point;
}

#endif
