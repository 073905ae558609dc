// Flood fill of one-bit-per-pixel bitmaps.

#include "NuvLib/Core.h"
#include "NuvLib/Pixmap.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>

namespace {

// A pending seed of the scan-line fill; the seeds form a LIFO stack.
struct Seed {
    int32_t x;
    int32_t y;
    Seed* next;
};

class MonoBitmap {
  public:
    MonoBitmap(uint8_t* bits, int32_t pitch) : bits_(bits), pitch_(pitch) {}

    // The leftmost pixel of a byte is its most significant bit.
    bool isSet(int32_t x, int32_t y) const { return (*byteAt(x, y) & mask(x)) != 0; }
    void set(int32_t x, int32_t y) { *byteAt(x, y) |= mask(x); }

  private:
    uint8_t* byteAt(int32_t x, int32_t y) const {
        return bits_ + static_cast<std::ptrdiff_t>(y) * pitch_ + x / 8;
    }
    static uint8_t mask(int32_t x) { return static_cast<uint8_t>(0x80u >> (x % 8)); }

    uint8_t* bits_;
    int32_t pitch_;
};

class SeedStack {
  public:
    ~SeedStack() {
        int32_t x, y;
        while (pop(x, y)) {
        }
    }
    // No exception may leave the library: running out of memory for a seed
    // ends the process (std::terminate).
    void push(int32_t x, int32_t y) noexcept { top_ = new Seed{x, y, top_}; }
    bool pop(int32_t& x, int32_t& y) {
        Seed* seed = top_;
        if (!seed)
            return false;
        x = seed->x;
        y = seed->y;
        top_ = seed->next;
        delete seed;
        return true;
    }

  private:
    Seed* top_ = nullptr;
};

// Watches the row above or below a scan: pushes one seed per run of clear
// neighbours.
class NeighbourRow {
  public:
    NeighbourRow(const MonoBitmap& bitmap, SeedStack& seeds, int32_t y, bool exists)
        : bitmap_(bitmap), seeds_(seeds), y_(y), exists_(exists) {}

    void look(int32_t x) {
        if (!exists_)
            return;
        if (bitmap_.isSet(x, y_)) {
            seeded_ = false;
        } else if (!seeded_) {
            seeds_.push(x, y_);
            seeded_ = true;
        }
    }
    void restart() { seeded_ = false; }

  private:
    const MonoBitmap& bitmap_;
    SeedStack& seeds_;
    int32_t y_;
    bool exists_;
    bool seeded_ = false;
};

} // namespace

NUV_EXTERN_C void fill_area_mono_white(uint8_t* bitmap, int32_t width, int32_t height,
                                       int32_t pitch, int32_t x, int32_t y) {
    MonoBitmap pixels(bitmap, pitch);
    SeedStack seeds;
    seeds.push(x, y);
    int32_t sx, sy;
    while (seeds.pop(sx, sy)) {
        NeighbourRow above(pixels, seeds, sy - 1, sy > 0);
        NeighbourRow below(pixels, seeds, sy + 1, sy < height - 1);
        auto fill = [&](int32_t column) {
            pixels.set(column, sy);
            above.look(column);
            below.look(column);
        };
        for (int32_t column = sx; column >= 0 && !pixels.isSet(column, sy); --column)
            fill(column);
        above.restart();
        below.restart();
        for (int32_t column = sx + 1; column < width && !pixels.isSet(column, sy); ++column)
            fill(column);
    }
}

NUV_EXTERN_C void fill_area_mono_black(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    std::printf("fill area mono black\n");
}

NUV_EXTERN_C void fill_area(uint8_t* bitmap, int32_t width, int32_t height, int32_t bpp,
                            int32_t pitch, int32_t x, int32_t y, int32_t colour) {
    if (!bitmap || width <= 0 || height <= 0 || bpp <= 0 || pitch <= 0 || x < 0 || x >= width ||
        y < 0 || y >= height) {
        // The whole address, so that 64-bit builds do not print a truncated one.
        std::printf("fill_area(%08" PRIxPTR ",%d,%d,%d,%d,%d,%d,%d) error\n",
                    reinterpret_cast<uintptr_t>(bitmap), width, height, bpp, pitch, x, y, colour);
        // Where the debugger lets the program go on, nothing is filled.
        Nuv_Debugger("fill_area error!");
        return;
    }
    if (bpp != 1) {
        Nuv_Debugger("fill_area, bpp!=1");
        return;
    }
    if (colour == 0)
        fill_area_mono_black(bitmap, width, height, pitch, x, y);
    else
        fill_area_mono_white(bitmap, width, height, pitch, x, y);
}
