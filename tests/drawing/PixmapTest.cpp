// The portable pixel routines against the per-pixel rules they implement,
// with every pixel outside the rectangle checked as well.

#include "NuvLib/Pixmap.h"
#include "drawing/PixmapC.h"
#include "drawing/PixmapFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

using nuv_test::Pixmap;
using nuv_test::randomPlace;
using nuv_test::randomTable;
using nuv_test::Rect;

namespace {

template <typename Pixel> struct Conversions;
template <> struct Conversions<uint8_t> {
    static constexpr auto oneTimes = Nuv_C_PixmapConvertRect8to8;
    static constexpr auto twoTimes = Nuv_C_PixmapConvertRect8to8x2;
};
template <> struct Conversions<uint16_t> {
    static constexpr auto oneTimes = Nuv_C_PixmapConvertRect8to16;
    static constexpr auto twoTimes = Nuv_C_PixmapConvertRect8to16x2;
};
template <> struct Conversions<uint32_t> {
    static constexpr auto oneTimes = Nuv_C_PixmapConvertRect8to32;
    static constexpr auto twoTimes = Nuv_C_PixmapConvertRect8to32x2;
};

// Rectangles of every parity of position and size, small ones and large.
std::vector<Rect> rectsWithinSize(std::mt19937& rng, int32_t pitch, int32_t rows) {
    std::vector<Rect> rects;
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t w = 0; w < 6; ++w)
                for (int32_t h = 0; h < 6; ++h)
                    rects.push_back(Rect{x + 2, y + 4, w, h});
    std::uniform_int_distribution<int32_t> size(1, 40);
    for (int n = 0; n < 100; ++n)
        rects.push_back(randomPlace(rng, size(rng), size(rng), pitch, rows, 1));
    return rects;
}

template <typename Pixel> void checkConversions(int scale) {
    std::mt19937 rng(scale * 100 + sizeof(Pixel));
    const Pixmap<uint8_t> src(72, 50, rng);
    const std::vector<Pixel> table = randomTable<Pixel>(rng);
    const Pixmap<Pixel> before(100, 90, rng);
    const auto convert = scale == 1 ? Conversions<Pixel>::oneTimes : Conversions<Pixel>::twoTimes;
    for (const Rect& r : rectsWithinSize(rng, scale == 1 ? 64 : 100, scale == 1 ? 48 : 90)) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", rect " << r);
        Pixmap<Pixel> dst = before;
        convert(src.data(), src.pitch, dst.data(), dst.pitch, r.x, r.y, r.w, r.h, table.data());
        nuv_test::expectUnchangedOutside(before, dst, r);
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            for (int32_t x = r.x; x < r.x + r.w; ++x)
                ASSERT_EQ(dst.at(x, y), table[src.at(x / scale, y / scale)])
                    << "at (" << x << ", " << y << ")";
    }
}

TEST(PixmapConvert, OneTimesLooksUpEachPixel) {
    checkConversions<uint8_t>(1);
    checkConversions<uint16_t>(1);
    checkConversions<uint32_t>(1);
}

TEST(PixmapConvert, TwoTimesLooksUpTheHalvedPosition) {
    checkConversions<uint8_t>(2);
    checkConversions<uint16_t>(2);
    checkConversions<uint32_t>(2);
}

TEST(PixmapConvert, TwoTimesOddRectangleTakesHalfBlocksAtItsEdges) {
    // Source pixel (sx, sy) holds 10 * sy + sx; the identity table keeps it.
    uint8_t src[4 * 4];
    for (int i = 0; i < 16; ++i)
        src[i] = uint8_t(10 * (i / 4) + i % 4);
    uint8_t identity[256];
    std::iota(identity, identity + 256, 0);
    uint8_t dst[8 * 8];
    std::memset(dst, 0xEE, sizeof dst);
    Nuv_C_PixmapConvertRect8to8x2(src, 4, dst, 8, 1, 1, 3, 3, identity);
    const uint8_t o = 0xEE;
    const uint8_t expected[8 * 8] = {
        o, o,  o,  o,  o, o, o, o, //
        o, 0,  1,  1,  o, o, o, o, //
        o, 10, 11, 11, o, o, o, o, //
        o, 10, 11, 11, o, o, o, o, //
        o, o,  o,  o,  o, o, o, o, //
        o, o,  o,  o,  o, o, o, o, //
        o, o,  o,  o,  o, o, o, o, //
        o, o,  o,  o,  o, o, o, o, //
    };
    EXPECT_EQ(0, std::memcmp(dst, expected, sizeof dst));
}

TEST(PixmapConvert, EightToEightWithoutTableCopies) {
    std::mt19937 rng(7);
    const Pixmap<uint8_t> src(72, 50, rng);
    const Pixmap<uint8_t> before(64, 48, rng);
    uint8_t identity[256];
    std::iota(identity, identity + 256, 0);
    const Rect r{3, 5, 37, 20};
    Pixmap<uint8_t> copied = before, untabled = before, identical = before;
    Nuv_PixmapCopyRect8(src.data(), src.pitch, copied.data(), copied.pitch, r.x, r.y, r.x, r.y, r.w,
                        r.h);
    Nuv_C_PixmapConvertRect8to8(src.data(), src.pitch, untabled.data(), untabled.pitch, r.x, r.y,
                                r.w, r.h, nullptr);
    Nuv_C_PixmapConvertRect8to8(src.data(), src.pitch, identical.data(), identical.pitch, r.x, r.y,
                                r.w, r.h, identity);
    EXPECT_EQ(copied.pixels, untabled.pixels);
    EXPECT_EQ(copied.pixels, identical.pixels);
    EXPECT_EQ(src.at(r.x, r.y), copied.at(r.x, r.y));
}

// Copies, masked copies and fills: the source rectangle is placed apart from
// the destination one, so mixed-up positions or pitches show.
struct CopyCase {
    Rect from, to;
};

std::vector<CopyCase> copyCases(std::mt19937& rng) {
    std::vector<CopyCase> cases;
    std::uniform_int_distribution<int32_t> size(0, 40);
    for (int n = 0; n < 200; ++n) {
        const int32_t w = size(rng), h = size(rng);
        cases.push_back({randomPlace(rng, w, h, 72, 50, 0), randomPlace(rng, w, h, 64, 48, 1)});
    }
    return cases;
}

TEST(PixmapCopy, CopiesTheSourceRectangle) {
    std::mt19937 rng(11);
    const Pixmap<uint8_t> src(72, 50, rng);
    const Pixmap<uint8_t> before(64, 48, rng);
    for (const CopyCase& c : copyCases(rng)) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Pixmap<uint8_t> dst = before;
        Nuv_C_PixmapCopyRect8(src.data(), src.pitch, dst.data(), dst.pitch, c.from.x, c.from.y,
                              c.to.x, c.to.y, c.to.w, c.to.h);
        nuv_test::expectUnchangedOutside(before, dst, c.to);
        for (int32_t j = 0; j < c.to.h; ++j)
            for (int32_t i = 0; i < c.to.w; ++i)
                ASSERT_EQ(dst.at(c.to.x + i, c.to.y + j), src.at(c.from.x + i, c.from.y + j));
    }
}

TEST(PixmapCopy, MaskedCopySkipsTheMaskValue) {
    std::mt19937 rng(13);
    Pixmap<uint8_t> src(72, 50, rng);
    // Few distinct values, so that every mask value below is frequent.
    for (uint8_t& p : src.pixels)
        p = uint8_t(p % 4 == 0 ? 0 : p % 4 == 1 ? 255 : p % 4 == 2 ? 17 : p);
    const Pixmap<uint8_t> before(64, 48, rng);
    for (int32_t mask : {0, 255, 17, 256, -1}) {
        for (const CopyCase& c : copyCases(rng)) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << ", " << c.from << " to " << c.to);
            Pixmap<uint8_t> dst = before;
            Nuv_C_PixmapCopyRect8MaskSource(src.data(), src.pitch, dst.data(), dst.pitch, c.from.x,
                                            c.from.y, c.to.x, c.to.y, c.to.w, c.to.h, mask);
            nuv_test::expectUnchangedOutside(before, dst, c.to);
            for (int32_t j = 0; j < c.to.h; ++j)
                for (int32_t i = 0; i < c.to.w; ++i) {
                    const uint8_t s = src.at(c.from.x + i, c.from.y + j);
                    ASSERT_EQ(dst.at(c.to.x + i, c.to.y + j),
                              s == mask ? before.at(c.to.x + i, c.to.y + j) : s);
                }
        }
    }
}

TEST(PixmapFill, SetsTheRectangleToTheLowByte) {
    std::mt19937 rng(17);
    const Pixmap<uint8_t> before(64, 48, rng);
    for (int32_t value : {0, 0x5A, 255, 0x1AB}) {
        for (const CopyCase& c : copyCases(rng)) {
            SCOPED_TRACE(testing::Message() << "value " << value << ", rect " << c.to);
            Pixmap<uint8_t> dst = before;
            Nuv_C_PixmapFillRect8(dst.data(), dst.pitch, c.to.x, c.to.y, c.to.w, c.to.h, value);
            nuv_test::expectUnchangedOutside(before, dst, c.to);
            for (int32_t y = c.to.y; y < c.to.y + c.to.h; ++y)
                for (int32_t x = c.to.x; x < c.to.x + c.to.w; ++x)
                    ASSERT_EQ(dst.at(x, y), uint8_t(value));
        }
    }
}

// Every portable routine, drawing a rectangle at (x, y) of size w x h into
// an 8-bit pixmap of 64 x 48 (16- and 32-bit ones of 16 x 48).
using Draw = std::function<void(uint8_t* dst, int32_t x, int32_t y, int32_t w, int32_t h)>;

std::vector<std::pair<const char*, Draw>> allPortableRoutines(const uint8_t* src) {
    static const uint32_t table[256] = {1, 2, 3};
    const auto* t8 = reinterpret_cast<const uint8_t*>(table);
    const auto* t16 = reinterpret_cast<const uint16_t*>(table);
    auto as16 = [](uint8_t* p) { return reinterpret_cast<uint16_t*>(p); };
    auto as32 = [](uint8_t* p) { return reinterpret_cast<uint32_t*>(p); };
    return {
        {"8to8", [=](uint8_t* d, int32_t x, int32_t y, int32_t w,
                     int32_t h) { Nuv_C_PixmapConvertRect8to8(src, 64, d, 64, x, y, w, h, t8); }},
        {"8to8 untabled",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to8(src, 64, d, 64, x, y, w, h, nullptr);
         }},
        {"8to16",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to16(src, 64, as16(d), 32, x, y, w, h, t16);
         }},
        {"8to32",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to32(src, 64, as32(d), 16, x, y, w, h, table);
         }},
        {"8to8x2",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to8x2(src, 64, d, 64, x, y, w, h, t8);
         }},
        {"8to16x2",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to16x2(src, 64, as16(d), 32, x, y, w, h, t16);
         }},
        {"8to32x2",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapConvertRect8to32x2(src, 64, as32(d), 16, x, y, w, h, table);
         }},
        {"copy", [=](uint8_t* d, int32_t x, int32_t y, int32_t w,
                     int32_t h) { Nuv_C_PixmapCopyRect8(src, 64, d, 64, 2, 2, x, y, w, h); }},
        {"masked copy",
         [=](uint8_t* d, int32_t x, int32_t y, int32_t w, int32_t h) {
             Nuv_C_PixmapCopyRect8MaskSource(src, 64, d, 64, 2, 2, x, y, w, h, 0);
         }},
        {"fill", [=](uint8_t* d, int32_t x, int32_t y, int32_t w,
                     int32_t h) { Nuv_C_PixmapFillRect8(d, 64, x, y, w, h, 9); }},
    };
}

TEST(PixmapRoutines, EmptyOrNegativeSizesChangeNothing) {
    std::mt19937 rng(19);
    const Pixmap<uint8_t> src(64, 48, rng);
    const Pixmap<uint8_t> before(64, 48, rng);
    const Rect sizes[] = {{3, 3, 0, 5},  {3, 3, 5, 0},   {3, 3, -1, 5},
                          {3, 3, 5, -1}, {3, 3, -7, -7}, {0, 0, -1, 1}};
    for (const auto& [name, draw] : allPortableRoutines(src.data()))
        for (const Rect& r : sizes) {
            Pixmap<uint8_t> dst = before;
            draw(dst.data(), r.x, r.y, r.w, r.h);
            EXPECT_EQ(before.pixels, dst.pixels) << name << " " << r;
        }
}

TEST(PixmapTable, LinuxEntriesAreTheFastestAvailable) {
    EXPECT_EQ(Nuv_PixmapConvertRect8to8, &Nuv_C_PixmapConvertRect8to8);
    EXPECT_EQ(Nuv_PixmapConvertRect8to8x2, &Nuv_C_PixmapConvertRect8to8x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to16x2, &Nuv_C_PixmapConvertRect8to16x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32x2, &Nuv_C_PixmapConvertRect8to32x2);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(Nuv_PixmapConvertRect8to16, &Nuv_X86_PixmapConvertRect8to16);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32, &Nuv_X86_PixmapConvertRect8to32);
    EXPECT_EQ(Nuv_PixmapCopyRect8, &Nuv_X86_PixmapCopyRect8);
    EXPECT_EQ(Nuv_PixmapCopyRect8MaskSource, &Nuv_MMX_PixmapCopyRect8MaskSource);
    EXPECT_EQ(Nuv_PixmapFillRect8, &Nuv_MMX_PixmapFillRect8);
#else
    EXPECT_EQ(Nuv_PixmapConvertRect8to16, &Nuv_C_PixmapConvertRect8to16);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32, &Nuv_C_PixmapConvertRect8to32);
    EXPECT_EQ(Nuv_PixmapCopyRect8, &Nuv_C_PixmapCopyRect8);
    EXPECT_EQ(Nuv_PixmapCopyRect8MaskSource, &Nuv_C_PixmapCopyRect8MaskSource);
    EXPECT_EQ(Nuv_PixmapFillRect8, &Nuv_C_PixmapFillRect8);
#endif
}

} // namespace
