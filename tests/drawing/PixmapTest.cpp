// The portable pixel routines against the per-pixel rules they implement,
// with every pixel outside the rectangle checked as well.

#include "NuvLib/Pixmap.h"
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

// Draws rectangles with each pixel routine into pixmaps of random contents and compares the
// result, pixel by pixel, with a rule written as a small lambda. A helper for each kind of routine
// copies the untouched pixmap, runs the routine on the copy and hands both to one common check of
// the inside and the outside. The rectangles come from generators with fixed seeds, so a failure
// can be repeated. Further tests cover exact-size buffers, empty sizes and the global function
// pointers through which the routines are reached; one test replaces such a pointer and must put
// it back for the others.
template <typename Pixel> struct Conversions;
// The general template is only declared, so asking for a pixel type other than these three fails
// to compile.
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

// Every pixel of r in after is expected(x, y); every other one is as in before.
template <typename Pixel, typename Expected>
void expectDrawn(const Pixmap<Pixel>& before, const Pixmap<Pixel>& after, Rect r,
                 Expected expected) {
    // The outside is checked separately, so a routine that draws the right pixels but spills over
    // an edge still fails. For an empty r this is the whole check, as the loops below do not run.
    nuv_test::expectUnchangedOutside(before, after, r);
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x)
            if (after.at(x, y) != expected(x, y)) {
                // The unary plus promotes uint8_t to int, so the message shows a number and not a
                // character.
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of " << r << " is "
                              << +after.at(x, y) << ", not " << +expected(x, y);
                // ADD_FAILURE does not stop the test, so returning here keeps one bad rectangle
                // from reporting every wrong pixel.
                return;
            }
}

// Converts r of src into a copy of before at the given scale.
template <typename Pixel, typename Convert>
void expectConverted(Convert convert, int scale, const Pixmap<uint8_t>& src,
                     const std::vector<Pixel>& table, const Pixmap<Pixel>& before, Rect r) {
    // Drawing goes into a copy, so before stays available as the reference for pixels that must
    // not change.
    Pixmap<Pixel> dst = before;
    convert(src.data(), src.pitch, dst.data(), dst.pitch, r.x, r.y, r.w, r.h, table.data());
    // Positions are those of the destination, and the division finds the source pixel: at scale 2,
    // destination (5, 7) takes the table entry for source (2, 3). At scale 1 both positions are
    // the same.
    expectDrawn(before, dst, r,
                [&](int32_t x, int32_t y) { return table[src.at(x / scale, y / scale)]; });
}

// Rectangles of every parity of position and size, small ones and large.
std::vector<Rect> rectsWithinSize(std::mt19937& rng, int32_t pitch, int32_t rows) {
    std::vector<Rect> rects;
    // Gives 2 * 2 * 6 * 6 = 144 small rectangles, with x of 2 or 3, y of 4 or 5 and sizes 0 to 5,
    // so empty ones are included.
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t w = 0; w < 6; ++w)
                for (int32_t h = 0; h < 6; ++h)
                    rects.push_back(Rect{x + 2, y + 4, w, h});
    std::uniform_int_distribution<int32_t> size(1, 40);
    // The margin of 1 keeps at least one column and one row of the given area free to the right
    // and below, where an overrun would show.
    for (int n = 0; n < 100; ++n)
        rects.push_back(randomPlace(rng, size(rng), size(rng), pitch, rows, 1));
    return rects;
}

template <typename Pixel> void checkConversions(int scale) {
    // The seed differs for each scale and pixel size, for example 101 for bytes at scale 1 and 204
    // for 32-bit pixels at scale 2.
    std::mt19937 rng(scale * 100 + sizeof(Pixel));
    const Pixmap<uint8_t> src(72, 50, rng);
    const std::vector<Pixel> table = randomTable<Pixel>(rng);
    const Pixmap<Pixel> before(100, 90, rng);
    const auto convert = scale == 1 ? Conversions<Pixel>::oneTimes : Conversions<Pixel>::twoTimes;
    // The area must suit source and destination together. At scale 1 both use the same
    // coordinates, so 64 x 48 stays inside the 72 x 50 source. At scale 2 the whole 100 x 90
    // destination can serve: the last column reached is 98, which reads source column 49, and the
    // last row 88 reads source row 44.
    for (const Rect& r : rectsWithinSize(rng, scale == 1 ? 64 : 100, scale == 1 ? 48 : 90)) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        expectConverted(convert, scale, src, table, before, r);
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
    // The source holds no value above 33, so 0xEE marks the untouched pixels without doubt.
    std::memset(dst, 0xEE, sizeof dst);
    // The rectangle covers columns and rows 1 to 3, which halve to 0, 1, 1. So the first column
    // and row take only the second half of a doubled pixel, and the others take whole ones.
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
    // Three copies of the same start let the plain copy, the null table and the identity table be
    // compared over the whole pixmap, guards included.
    Pixmap<uint8_t> copied = before, untabled = before, identical = before;
    Nuv_PixmapCopyRect8(src.data(), src.pitch, copied.data(), copied.pitch, r.x, r.y, r.x, r.y, r.w,
                        r.h);
    Nuv_C_PixmapConvertRect8to8(src.data(), src.pitch, untabled.data(), untabled.pitch, r.x, r.y,
                                r.w, r.h, nullptr);
    Nuv_C_PixmapConvertRect8to8(src.data(), src.pitch, identical.data(), identical.pitch, r.x, r.y,
                                r.w, r.h, identity);
    EXPECT_EQ(copied.pixels, untabled.pixels);
    EXPECT_EQ(copied.pixels, identical.pixels);
    // The comparisons above would also hold if none of the calls drew anything; this one shows
    // that the copy reached the corner of r.
    EXPECT_EQ(src.at(r.x, r.y), copied.at(r.x, r.y));
}

TEST(PixmapConvert, EightToEightWithoutTableCallsTheCopyEntry) {
    struct Call {
        const uint8_t* src;
        int32_t srcPitch;
        uint8_t* dst;
        int32_t dstPitch, srcX, srcY, dstX, dstY, w, h;
    };
    // The replacement must be a lambda without captures to convert to a plain function pointer, so
    // it can only reach a local variable that is static.
    static std::vector<Call> calls;
    const Nuv_PixmapCopyRect8Func entry = Nuv_PixmapCopyRect8;
    Nuv_PixmapCopyRect8 = [](const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                             int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w,
                             int32_t h) {
        calls.push_back({src, srcPitch, dst, dstPitch, srcX, srcY, dstX, dstY, w, h});
    };
    // Rows 5 to 24 are used, so 25 rows are enough for both buffers.
    std::vector<uint8_t> src(72 * 25), dst(64 * 25);
    Nuv_C_PixmapConvertRect8to8(src.data(), 72, dst.data(), 64, 3, 5, 37, 20, nullptr);
    // Restored before the assertions, because a failing ASSERT_EQ returns at once and would leave
    // the recorder in place for later tests.
    Nuv_PixmapCopyRect8 = entry;
    ASSERT_EQ(1u, calls.size());
    const Call& c = calls[0];
    EXPECT_EQ(src.data(), c.src);
    EXPECT_EQ(dst.data(), c.dst);
    // The conversion takes one position for both pixmaps, so (3, 5) must arrive twice, as source
    // and as destination.
    EXPECT_EQ(
        (std::vector<int32_t>{72, 64, 3, 5, 3, 5, 37, 20}),
        (std::vector<int32_t>{c.srcPitch, c.dstPitch, c.srcX, c.srcY, c.dstX, c.dstY, c.w, c.h}));
}

// Copies, masked copies and fills: the source rectangle is placed apart from
// the destination one, so mixed-up positions or pitches show.
struct CopyCase {
    // Both rectangles have the same size; the helpers take width and height from the destination
    // one.
    Rect from, to;
};

std::vector<CopyCase> copyCases(std::mt19937& rng) {
    std::vector<CopyCase> cases;
    std::uniform_int_distribution<int32_t> size(0, 40);
    for (int n = 0; n < 200; ++n) {
        const int32_t w = size(rng), h = size(rng);
        // Braces fix the order of evaluation from left to right, so the random draws come out the
        // same with every compiler. The areas match the 72 x 50 source and 64 x 48 destination of
        // the tests; only the destination keeps a guard margin, as the source is just read.
        cases.push_back({randomPlace(rng, w, h, 72, 50, 0), randomPlace(rng, w, h, 64, 48, 1)});
    }
    return cases;
}

void expectCopied(Nuv_PixmapCopyRect8Func copy, const Pixmap<uint8_t>& src,
                  const Pixmap<uint8_t>& before, const CopyCase& c) {
    Pixmap<uint8_t> dst = before;
    copy(src.data(), src.pitch, dst.data(), dst.pitch, c.from.x, c.from.y, c.to.x, c.to.y, c.to.w,
         c.to.h);
    // Maps a destination pixel back to its source: copying from (10, 4) to (3, 6), destination (5,
    // 7) must hold source (12, 5).
    expectDrawn(before, dst, c.to, [&](int32_t x, int32_t y) {
        return src.at(c.from.x + x - c.to.x, c.from.y + y - c.to.y);
    });
}

void expectMaskCopied(Nuv_PixmapCopyRect8MaskSourceFunc copy, const Pixmap<uint8_t>& src,
                      const Pixmap<uint8_t>& before, const CopyCase& c, int32_t mask) {
    Pixmap<uint8_t> dst = before;
    copy(src.data(), src.pitch, dst.data(), dst.pitch, c.from.x, c.from.y, c.to.x, c.to.y, c.to.w,
         c.to.h, mask);
    expectDrawn(before, dst, c.to, [&](int32_t x, int32_t y) {
        // The byte is widened to int for the comparison with mask, so a mask outside 0 to 255
        // matches no pixel and the expected result is a plain copy.
        const uint8_t s = src.at(c.from.x + x - c.to.x, c.from.y + y - c.to.y);
        return s == mask ? before.at(x, y) : s;
    });
}

void expectFilled(Nuv_PixmapFillRect8Func fill, const Pixmap<uint8_t>& before, Rect r,
                  int32_t value) {
    Pixmap<uint8_t> dst = before;
    fill(dst.data(), dst.pitch, r.x, r.y, r.w, r.h, value);
    // The conversion keeps the low byte of the value, so 0x1AB must fill with 0xAB.
    expectDrawn(before, dst, r, [&](int32_t, int32_t) { return uint8_t(value); });
}

// A source of few distinct values, so that each of them is frequent as a
// mask value.
void makeMaskValuesFrequent(Pixmap<uint8_t>& src) {
    // The remainder by 4 decides: 8 becomes 0, 5 becomes 255, 6 becomes 17 and 7 stays 7. About a
    // quarter of the pixels thus keep varied values between the masked ones.
    for (uint8_t& p : src.pixels)
        p = uint8_t(p % 4 == 0 ? 0 : p % 4 == 1 ? 255 : p % 4 == 2 ? 17 : p);
}

TEST(PixmapCopy, CopiesTheSourceRectangle) {
    std::mt19937 rng(11);
    const Pixmap<uint8_t> src(72, 50, rng);
    const Pixmap<uint8_t> before(64, 48, rng);
    for (const CopyCase& c : copyCases(rng)) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        expectCopied(Nuv_C_PixmapCopyRect8, src, before, c);
    }
}

TEST(PixmapCopy, MaskedCopySkipsTheMaskValue) {
    std::mt19937 rng(13);
    Pixmap<uint8_t> src(72, 50, rng);
    makeMaskValuesFrequent(src);
    const Pixmap<uint8_t> before(64, 48, rng);
    // The values 256 and -1 equal no byte, but their low bytes are 0 and 255, which are frequent
    // in the source. A routine that compared only the low byte of the mask would skip those pixels
    // and fail.
    for (int32_t mask : {0, 255, 17, 256, -1}) {
        for (const CopyCase& c : copyCases(rng)) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << ", " << c.from << " to " << c.to);
            expectMaskCopied(Nuv_C_PixmapCopyRect8MaskSource, src, before, c, mask);
        }
    }
}

TEST(PixmapFill, SetsTheRectangleToTheLowByte) {
    std::mt19937 rng(17);
    const Pixmap<uint8_t> before(64, 48, rng);
    // The last value does not fit in a byte and shows that its upper bits are ignored.
    for (int32_t value : {0, 0x5A, 255, 0x1AB}) {
        for (const CopyCase& c : copyCases(rng)) {
            SCOPED_TRACE(testing::Message() << "value " << value << ", rect " << c.to);
            expectFilled(Nuv_C_PixmapFillRect8, before, c.to, value);
        }
    }
}

// Rectangles that end on the last pixel of pixmaps allocated to their exact
// size, at every parity of position and size around the four- and
// eight-byte steps: a read or write past a pixmap's end fails in the
// sanitizer build, a wrong pixel in every build. The copy's source
// rectangle lies elsewhere in a pixmap of its own.
std::vector<CopyCase> casesEndingAtTheEnds() {
    std::vector<CopyCase> cases;
    // Makes 4 * 3 * 17 * 3 = 612 cases. Widths up to 17 cover two eight-byte steps with one pixel
    // left over. The shifted source position wraps around, so x = 3 pairs with source column 0 and
    // the two columns never agree.
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t w = 1; w <= 17; ++w)
                for (int32_t h = 1; h <= 3; ++h)
                    cases.push_back({Rect{(x + 1) % 4, (y + 1) % 3, w, h}, Rect{x, y, w, h}});
    return cases;
}

template <typename Pixel, typename Convert>
void convertAtTheEnds(const char* name, Convert convert, int scale) {
    std::mt19937 rng(29);
    const std::vector<Pixel> table = randomTable<Pixel>(rng);
    for (const CopyCase& c : casesEndingAtTheEnds()) {
        const Rect& r = c.to;
        // Rounds up so that the source ends exactly at the last pixel read: at scale 2 a right
        // edge of 5 gives (5 + 1) / 2 = 3 columns, and destination column 4 reads source column 2,
        // the last one.
        const Pixmap<uint8_t> src((r.x + r.w + scale - 1) / scale, (r.y + r.h + scale - 1) / scale,
                                  rng);
        // No guard pixels are left to the right or below; only those to the left and above the
        // rectangle are compared.
        const Pixmap<Pixel> before(r.x + r.w, r.y + r.h, rng);
        SCOPED_TRACE(testing::Message() << name << ", rect " << r);
        expectConverted(convert, scale, src, table, before, r);
    }
}

TEST(PixmapRoutines, RectanglesEndingAtThePixmapsEnds) {
    convertAtTheEnds<uint8_t>("8to8", Nuv_C_PixmapConvertRect8to8, 1);
    convertAtTheEnds<uint16_t>("8to16", Nuv_C_PixmapConvertRect8to16, 1);
    convertAtTheEnds<uint32_t>("8to32", Nuv_C_PixmapConvertRect8to32, 1);
    convertAtTheEnds<uint8_t>("8to8x2", Nuv_C_PixmapConvertRect8to8x2, 2);
    convertAtTheEnds<uint16_t>("8to16x2", Nuv_C_PixmapConvertRect8to16x2, 2);
    convertAtTheEnds<uint32_t>("8to32x2", Nuv_C_PixmapConvertRect8to32x2, 2);
    // Routines of one signature share a list, so the loops below put the portable and the
    // processor-specific ones through the same cases.
    std::vector<Nuv_PixmapCopyRect8Func> copies = {Nuv_C_PixmapCopyRect8};
    std::vector<Nuv_PixmapCopyRect8MaskSourceFunc> maskedCopies = {Nuv_C_PixmapCopyRect8MaskSource};
    std::vector<Nuv_PixmapFillRect8Func> fills = {Nuv_C_PixmapFillRect8};
#if defined(__i386__) || defined(__x86_64__)
    convertAtTheEnds<uint16_t>("x86 8to16", Nuv_X86_PixmapConvertRect8to16, 1);
    convertAtTheEnds<uint32_t>("x86 8to32", Nuv_X86_PixmapConvertRect8to32, 1);
    copies.push_back(Nuv_X86_PixmapCopyRect8);
    maskedCopies.insert(maskedCopies.end(),
                        {Nuv_X86_PixmapCopyRect8MaskSource, Nuv_MMX_PixmapCopyRect8MaskSource});
    fills.insert(fills.end(), {Nuv_X86_PixmapFillRect8, Nuv_MMX_PixmapFillRect8});
#endif
    std::mt19937 rng(31);
    for (const CopyCase& c : casesEndingAtTheEnds()) {
        // Not const, because its contents are rewritten before use.
        Pixmap<uint8_t> src(c.from.x + c.from.w, c.from.y + c.from.h, rng);
        makeMaskValuesFrequent(src);
        const Pixmap<uint8_t> before(c.to.x + c.to.w, c.to.y + c.to.h, rng);
        for (size_t k = 0; k < copies.size(); ++k) {
            // The number in the trace is the position in the list: 0 is the portable routine, and
            // the x86 ones follow in the order they were added.
            SCOPED_TRACE(testing::Message() << "copy " << k << ", " << c.from << " to " << c.to);
            expectCopied(copies[k], src, before, c);
        }
        for (size_t k = 0; k < maskedCopies.size(); ++k) {
            SCOPED_TRACE(testing::Message()
                         << "masked copy " << k << ", " << c.from << " to " << c.to);
            // The mask 17 is one of the values made frequent above, so skipped and copied pixels
            // alternate within the short rows.
            expectMaskCopied(maskedCopies[k], src, before, c, 17);
        }
        for (size_t k = 0; k < fills.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "fill " << k << ", rect " << c.to);
            expectFilled(fills[k], before, c.to, 0x5A);
        }
    }
}

// Every portable routine, drawing a rectangle at (x, y) of size w x h into
// an 8-bit pixmap of 64 x 48 (16- and 32-bit ones of 16 x 48).
using Draw = std::function<void(uint8_t* dst, int32_t x, int32_t y, int32_t w, int32_t h)>;

std::vector<std::pair<const char*, Draw>> allPortableRoutines(const uint8_t* src) {
    // Static, because the returned functions keep pointers to it after this call ends. Declaring
    // it with 32-bit entries gives it enough alignment and length for the 8- and 16-bit views as
    // well.
    static const uint32_t table[256] = {1, 2, 3};
    const auto* t8 = reinterpret_cast<const uint8_t*>(table);
    const auto* t16 = reinterpret_cast<const uint16_t*>(table);
    // The buffer is always handed over as bytes. A row of 64 bytes is 32 pixels of 16 bits or 16
    // pixels of 32 bits, and the destination pitches passed below are counted in those pixels.
    auto as16 = [](uint8_t* p) { return reinterpret_cast<uint16_t*>(p); };
    auto as32 = [](uint8_t* p) { return reinterpret_cast<uint32_t*>(p); };
    // The lambdas copy the src pointer, not the pixels, so the caller must keep the source alive
    // while it uses the list.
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
    // Covers a zero or negative width, height or both. The last one starts at the origin, where a
    // step to the left would leave the buffer altogether.
    const Rect sizes[] = {{3, 3, 0, 5},  {3, 3, 5, 0},   {3, 3, -1, 5},
                          {3, 3, 5, -1}, {3, 3, -7, -7}, {0, 0, -1, 1}};
    for (const auto& [name, draw] : allPortableRoutines(src.data()))
        for (const Rect& r : sizes) {
            // A new copy for each size keeps a stray write from carrying over into the next
            // comparison.
            Pixmap<uint8_t> dst = before;
            draw(dst.data(), r.x, r.y, r.w, r.h);
            EXPECT_EQ(before.pixels, dst.pixels) << name << " " << r;
        }
}

TEST(PixmapTable, LinuxEntriesAreTheFastestAvailable) {
    // These four have the portable routine as their entry on every processor, so they stand
    // outside the condition.
    EXPECT_EQ(Nuv_PixmapConvertRect8to8, &Nuv_C_PixmapConvertRect8to8);
    EXPECT_EQ(Nuv_PixmapConvertRect8to8x2, &Nuv_C_PixmapConvertRect8to8x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to16x2, &Nuv_C_PixmapConvertRect8to16x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32x2, &Nuv_C_PixmapConvertRect8to32x2);
#if defined(__i386__) || defined(__x86_64__)
    // Among the x86 entries, the masked copy and the fill use the MMX routines, while the two
    // conversions and the plain copy use the X86 ones.
    EXPECT_EQ(Nuv_PixmapConvertRect8to16, &Nuv_X86_PixmapConvertRect8to16);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32, &Nuv_X86_PixmapConvertRect8to32);
    EXPECT_EQ(Nuv_PixmapCopyRect8, &Nuv_X86_PixmapCopyRect8);
    EXPECT_EQ(Nuv_PixmapCopyRect8MaskSource, &Nuv_MMX_PixmapCopyRect8MaskSource);
    EXPECT_EQ(Nuv_PixmapFillRect8, &Nuv_MMX_PixmapFillRect8);
#else
    // On other processors the remaining five entries must be the portable routines too.
    EXPECT_EQ(Nuv_PixmapConvertRect8to16, &Nuv_C_PixmapConvertRect8to16);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32, &Nuv_C_PixmapConvertRect8to32);
    EXPECT_EQ(Nuv_PixmapCopyRect8, &Nuv_C_PixmapCopyRect8);
    EXPECT_EQ(Nuv_PixmapCopyRect8MaskSource, &Nuv_C_PixmapCopyRect8MaskSource);
    EXPECT_EQ(Nuv_PixmapFillRect8, &Nuv_C_PixmapFillRect8);
#endif
}

} // namespace
