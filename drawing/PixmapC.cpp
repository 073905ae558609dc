// Portable pixmap conversion, copy and fill.

#include "NuvLib/Pixmap.h"
#include "drawing/PixmapGeometry.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Looks up the next 8 / sizeof(Pixel) source pixels into the low eight
// bytes of a vector.
__m128i lookUpGroup(const uint8_t* s, const uint32_t* table) {
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(table[s[0]])),
                              _mm_cvtsi32_si128(static_cast<int>(table[s[1]])));
}
__m128i lookUpGroup(const uint8_t* s, const uint16_t* table) {
    const __m128i v = _mm_cvtsi32_si128(table[s[0]] | table[s[1]] << 16);
    return _mm_insert_epi16(_mm_insert_epi16(v, table[s[2]], 2), table[s[3]], 3);
}
__m128i lookUpGroup(const uint8_t* s, const uint8_t* table) {
    auto four = [&](const uint8_t* p) {
        return _mm_cvtsi32_si128(static_cast<int>(table[p[0]] | table[p[1]] << 8 |
                                                  table[p[2]] << 16 | uint32_t{table[p[3]]} << 24));
    };
    return _mm_unpacklo_epi32(four(s), four(s + 4));
}

// Every pixel of the low eight bytes twice, in sixteen bytes.
template <typename Pixel> __m128i doubled(__m128i v) {
    if constexpr (sizeof(Pixel) == 1)
        return _mm_unpacklo_epi8(v, v);
    else if constexpr (sizeof(Pixel) == 2)
        return _mm_unpacklo_epi16(v, v);
    else
        return _mm_unpacklo_epi32(v, v);
}
#endif

// The interior of a two-times conversion: `pairs` source pixels from s into
// 2 x 2 blocks of destination rows d and d + dstPitch, one lookup each.
// With SSE2, eight bytes of looked-up pixels at a time become sixteen in
// both rows; the rest goes into the first row, then is copied into the
// second.
template <typename Pixel>
void convertBlockRows(const uint8_t* s, Pixel* d, int32_t dstPitch, int32_t pairs,
                      const Pixel* table) {
    int32_t i = 0;
#if defined(__SSE2__)
    constexpr int32_t perGroup = 8 / sizeof(Pixel);
    for (; i + perGroup <= pairs; i += perGroup) {
        const __m128i v = doubled<Pixel>(lookUpGroup(s + i, table));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + dstPitch + 2 * i), v);
    }
#endif
    const int32_t first = i;
#pragma GCC unroll 4
    for (; i < pairs; ++i) {
        const Pixel v = table[s[i]];
        d[2 * i] = v;
        d[2 * i + 1] = v;
    }
    std::memcpy(d + dstPitch + 2 * first, d + 2 * first,
                static_cast<std::size_t>(pairs - first) * 2 * sizeof(Pixel));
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

    const uint8_t* s = pixelAt(src, srcPitch, x / 2, y / 2);
    Pixel* d = pixelAt(dst, dstPitch, x, y);
    for (int32_t j = 0; j < h / 2; ++j, s += srcPitch, d += 2 * std::ptrdiff_t{dstPitch})
        convertBlockRows(s, d, dstPitch, w / 2, table);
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
