// Portable pixmap conversion, copy and fill.

#include "NuvLib/Pixmap.h"
#include "drawing/PixmapGeometry.h"

#include <cstddef>
#include <cstring>

namespace {

using nuv::isEmptyRect;
using nuv::pixelAt;

template <typename Pixel>
void convertRect(const uint8_t* src, int32_t srcPitch, Pixel* dst, int32_t dstPitch, int32_t x,
                 int32_t y, int32_t w, int32_t h, const Pixel* table) {
    if (isEmptyRect(w, h))
        return;
    const uint8_t* s = pixelAt(src, srcPitch, x, y);
    Pixel* d = pixelAt(dst, dstPitch, x, y);
    for (int32_t j = 0; j < h; ++j, s += srcPitch, d += dstPitch)
#pragma GCC unroll 4
        for (int32_t i = 0; i < w; ++i)
            d[i] = table[s[i]];
}

// Two neighbouring destination pixels of one colour, stored as one unit.
template <typename Pixel> struct Twin;
template <> struct Twin<uint8_t> { using Type = uint16_t; };
template <> struct Twin<uint16_t> { using Type = uint32_t; };
template <> struct Twin<uint32_t> { using Type = uint64_t; };

template <typename Pixel> typename Twin<Pixel>::Type twin(Pixel v) {
    using T = typename Twin<Pixel>::Type;
    return static_cast<T>(v) | static_cast<T>(static_cast<T>(v) << (8 * sizeof(Pixel)));
}

// Destination pixels [x0, x1) of row Y at two times scale, each pixel
// looked up on its own: used for the odd edges of a rectangle.
template <typename Pixel>
void convertRow2x(const uint8_t* src, int32_t srcPitch, Pixel* dst, int32_t dstPitch, int32_t x0,
                  int32_t x1, int32_t Y, const Pixel* table) {
    const uint8_t* s = pixelAt(src, srcPitch, 0, Y / 2);
    Pixel* d = pixelAt(dst, dstPitch, 0, Y);
    for (int32_t X = x0; X < x1; ++X)
        d[X] = table[s[X / 2]];
}

// Destination column X, rows [y0, y1), at two times scale.
template <typename Pixel>
void convertColumn2x(const uint8_t* src, int32_t srcPitch, Pixel* dst, int32_t dstPitch, int32_t X,
                     int32_t y0, int32_t y1, const Pixel* table) {
    for (int32_t Y = y0; Y < y1; ++Y)
        *pixelAt(dst, dstPitch, X, Y) = table[*pixelAt(src, srcPitch, X / 2, Y / 2)];
}

// Odd edges first, singly; the interior, now starting on even coordinates
// with even sizes, as whole 2 x 2 blocks with one lookup each.
template <typename Pixel>
void convertRect2x(const uint8_t* src, int32_t srcPitch, Pixel* dst, int32_t dstPitch, int32_t x,
                   int32_t y, int32_t w, int32_t h, const Pixel* table) {
    // The edge steps below would write a column or a row of an empty
    // rectangle that starts on an odd coordinate.
    if (isEmptyRect(w, h))
        return;
    if (x & 1) {
        convertColumn2x(src, srcPitch, dst, dstPitch, x, y, y + h, table);
        ++x;
        --w;
    }
    if (w & 1) {
        convertColumn2x(src, srcPitch, dst, dstPitch, x + w - 1, y, y + h, table);
        --w;
    }
    if (y & 1) {
        convertRow2x(src, srcPitch, dst, dstPitch, x, x + w, y, table);
        ++y;
        --h;
    }
    if (h & 1)
        convertRow2x(src, srcPitch, dst, dstPitch, x, x + w, y + h - 1, table);

    // Each source pixel is looked up once and stored as a pair; the second
    // row of a block is a copy of the first.
    using Pair = typename Twin<Pixel>::Type;
    const int32_t pairs = w / 2;
    const uint8_t* s = pixelAt(src, srcPitch, x / 2, y / 2);
    Pixel* d = pixelAt(dst, dstPitch, x, y);
    for (int32_t j = 0; j < h / 2; ++j, s += srcPitch, d += 2 * std::ptrdiff_t{dstPitch}) {
#pragma GCC unroll 4
        for (int32_t i = 0; i < pairs; ++i) {
            const Pair p = twin(table[s[i]]);
            std::memcpy(d + 2 * i, &p, sizeof p);
        }
        std::memcpy(d + dstPitch, d, static_cast<std::size_t>(w) * sizeof(Pixel));
    }
}

} // namespace

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                              int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                              int32_t h, const uint8_t* table) {
    if (!table) {
        Nuv_PixmapCopyRect8(src, srcPitch, dst, dstPitch, x, y, x, y, w, h);
        return;
    }
    convertRect(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to16(const uint8_t* src, int32_t srcPitch, uint16_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint16_t* table) {
    convertRect(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to32(const uint8_t* src, int32_t srcPitch, uint32_t* dst,
                                               int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const uint32_t* table) {
    convertRect(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to8x2(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                                int32_t dstPitch, int32_t x, int32_t y, int32_t w,
                                                int32_t h, const uint8_t* table) {
    convertRect2x(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to16x2(const uint8_t* src, int32_t srcPitch,
                                                 uint16_t* dst, int32_t dstPitch, int32_t x,
                                                 int32_t y, int32_t w, int32_t h,
                                                 const uint16_t* table) {
    convertRect2x(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapConvertRect8to32x2(const uint8_t* src, int32_t srcPitch,
                                                 uint32_t* dst, int32_t dstPitch, int32_t x,
                                                 int32_t y, int32_t w, int32_t h,
                                                 const uint32_t* table) {
    convertRect2x(src, srcPitch, dst, dstPitch, x, y, w, h, table);
}

NUV_EXTERN_C void Nuv_C_PixmapCopyRect8(const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                                        int32_t dstPitch, int32_t srcX, int32_t srcY, int32_t dstX,
                                        int32_t dstY, int32_t w, int32_t h) {
    if (isEmptyRect(w, h))
        return;
    const uint8_t* s = pixelAt(src, srcPitch, srcX, srcY);
    uint8_t* d = pixelAt(dst, dstPitch, dstX, dstY);
    for (int32_t j = 0; j < h; ++j, s += srcPitch, d += dstPitch)
        std::memcpy(d, s, static_cast<std::size_t>(w));
}

NUV_EXTERN_C void Nuv_C_PixmapCopyRect8MaskSource(const uint8_t* src, int32_t srcPitch,
                                                  uint8_t* dst, int32_t dstPitch, int32_t srcX,
                                                  int32_t srcY, int32_t dstX, int32_t dstY,
                                                  int32_t w, int32_t h, int32_t maskValue) {
    if (isEmptyRect(w, h))
        return;
    const uint8_t* s = pixelAt(src, srcPitch, srcX, srcY);
    uint8_t* d = pixelAt(dst, dstPitch, dstX, dstY);
    for (int32_t j = 0; j < h; ++j, s += srcPitch, d += dstPitch)
        for (int32_t i = 0; i < w; ++i)
            if (s[i] != maskValue) // a maskValue outside 0-255 never matches
                d[i] = s[i];
}

NUV_EXTERN_C void Nuv_C_PixmapFillRect8(uint8_t* dst, int32_t dstPitch, int32_t x, int32_t y,
                                        int32_t w, int32_t h, int32_t value) {
    if (isEmptyRect(w, h))
        return;
    uint8_t* d = pixelAt(dst, dstPitch, x, y);
    for (int32_t j = 0; j < h; ++j, d += dstPitch)
        std::memset(d, static_cast<uint8_t>(value), static_cast<std::size_t>(w));
}
