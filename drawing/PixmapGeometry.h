#ifndef NUV_DRAWING_PIXMAPGEOMETRY_H
#define NUV_DRAWING_PIXMAPGEOMETRY_H

#include <cstddef>
#include <cstdint>

namespace nuv {

// Widths and heights are never negative by contract; a negative one is
// treated as empty so that it cannot write outside the pixmaps.
inline bool isEmptyRect(int32_t w, int32_t h) {
    return w <= 0 || h <= 0;
}

// Element (x, y) of a pixmap whose rows are pitch elements apart.
template <typename Pixel> Pixel* pixelAt(Pixel* base, int32_t pitch, int32_t x, int32_t y) {
    return base + static_cast<std::ptrdiff_t>(y) * pitch + x;
}

} // namespace nuv

#endif
