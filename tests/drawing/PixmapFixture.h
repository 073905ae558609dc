#ifndef NUV_TESTS_DRAWING_PIXMAPFIXTURE_H
#define NUV_TESTS_DRAWING_PIXMAPFIXTURE_H

// Pixmaps of random contents for the pixel routine tests. They are larger
// than any rectangle drawn into them, so the bytes around a rectangle, and
// past each row's end, act as guards.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace nuv_test {

struct Rect {
    int32_t x, y, w, h;
    bool contains(int32_t px, int32_t py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

template <typename Pixel> struct Pixmap {
    int32_t pitch; // in pixels
    int32_t rows;
    std::vector<Pixel> pixels;

    Pixmap(int32_t pitch, int32_t rows, std::mt19937& rng)
        : pitch(pitch), rows(rows), pixels(static_cast<std::size_t>(pitch) * rows) {
        for (Pixel& p : pixels)
            p = static_cast<Pixel>(rng());
    }
    Pixel* data() { return pixels.data(); }
    const Pixel* data() const { return pixels.data(); }
    Pixel& at(int32_t x, int32_t y) { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
    const Pixel& at(int32_t x, int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * pitch + x];
    }
};

template <typename Pixel> std::vector<Pixel> randomTable(std::mt19937& rng) {
    std::vector<Pixel> table(256);
    for (Pixel& entry : table)
        entry = static_cast<Pixel>(rng());
    return table;
}

// Every pixel outside r is as it was before.
template <typename Pixel>
void expectUnchangedOutside(const Pixmap<Pixel>& before, const Pixmap<Pixel>& after, Rect r) {
    for (int32_t y = 0; y < before.rows; ++y)
        for (int32_t x = 0; x < before.pitch; ++x)
            if (!r.contains(x, y) && before.at(x, y) != after.at(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << r << " changed";
                return;
            }
}

// A rectangle of the given size at a random place inside a pitch x rows
// pixmap, leaving at least `margin` guard pixels to its right and below.
inline Rect randomPlace(std::mt19937& rng, int32_t w, int32_t h, int32_t pitch, int32_t rows,
                        int32_t margin) {
    auto upTo = [&](int32_t limit) {
        return std::uniform_int_distribution<int32_t>(0, limit)(rng);
    };
    return Rect{upTo(pitch - w - margin), upTo(rows - h - margin), w, h};
}

} // namespace nuv_test

#endif
