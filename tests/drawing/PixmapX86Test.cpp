// Each hand-written x86 or MMX routine against the portable routine it
// stands in for: the same destination, byte for byte, and nothing written
// outside the rectangle.

#include "NuvLib/Pixmap.h"
#include "drawing/PixmapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

using nuv_test::Pixmap;
using nuv_test::randomPlace;
using nuv_test::randomTable;
using nuv_test::Rect;

namespace {

struct Size {
    int32_t w, h;
};

// The widths around the four- and eight-byte steps, heights 0 and 1,
// negative sizes, and random sizes from 1 to 40.
std::vector<Size> sizes(std::mt19937& rng) {
    std::vector<Size> result;
    for (int32_t w : {0, 1, 3, 4, 7, 8, 9, 10, 13, 16, 17})
        for (int32_t h : {0, 1, 2, 5})
            result.push_back({w, h});
    for (Size negative : {Size{-1, 3}, Size{-8, 3}, Size{3, -1}, Size{-9, -9}})
        result.push_back(negative);
    std::uniform_int_distribution<int32_t> size(1, 40);
    for (int n = 0; n < 300; ++n)
        result.push_back({size(rng), size(rng)});
    return result;
}

// Where a size is drawn; a negative size is placed as if it were empty.
Rect place(std::mt19937& rng, Size s, int32_t pitch, int32_t rows, int32_t margin) {
    Rect r = randomPlace(rng, std::max(s.w, 0), std::max(s.h, 0), pitch, rows, margin);
    r.w = s.w;
    r.h = s.h;
    return r;
}

template <typename Pixel>
void expectSame(const Pixmap<Pixel>& portable, const Pixmap<Pixel>& hand,
                const Pixmap<Pixel>& before, Rect r) {
    EXPECT_TRUE(portable.pixels == hand.pixels) << "results differ for " << r;
    nuv_test::expectUnchangedOutside(before, hand, r);
}

template <typename Pixel, typename Convert>
void compareConversions(Convert portable, Convert handWritten) {
    std::mt19937 rng(sizeof(Pixel));
    const Pixmap<uint8_t> src(72, 50, rng);
    for (Size s : sizes(rng)) {
        const std::vector<Pixel> table = randomTable<Pixel>(rng);
        const Pixmap<Pixel> before(64, 48, rng);
        const Rect r = place(rng, s, 64, 48, 2);
        Pixmap<Pixel> a = before, b = before;
        portable(src.data(), src.pitch, a.data(), a.pitch, r.x, r.y, r.w, r.h, table.data());
        handWritten(src.data(), src.pitch, b.data(), b.pitch, r.x, r.y, r.w, r.h, table.data());
        expectSame(a, b, before, r);
    }
}

TEST(PixmapX86, ConvertRect8to16MatchesPortable) {
    compareConversions<uint16_t>(Nuv_C_PixmapConvertRect8to16, Nuv_X86_PixmapConvertRect8to16);
}

TEST(PixmapX86, ConvertRect8to32MatchesPortable) {
    compareConversions<uint32_t>(Nuv_C_PixmapConvertRect8to32, Nuv_X86_PixmapConvertRect8to32);
}

// Copies take the source from a place of their own; the source holds the
// mask value often, and the mask values include 0 and 255.
template <typename Copy> void compareCopies(Copy portable, Copy handWritten, bool masked) {
    std::mt19937 rng(masked ? 2 : 1);
    std::uniform_int_distribution<int32_t> byte(0, 255);
    for (Size s : sizes(rng)) {
        const int32_t mask = s.w % 3 == 0 ? 0 : s.w % 3 == 1 ? 255 : byte(rng);
        Pixmap<uint8_t> src(72, 50, rng);
        for (uint8_t& p : src.pixels)
            if (p % 3 == 0)
                p = uint8_t(mask);
        const Pixmap<uint8_t> before(64, 48, rng);
        const Rect from = place(rng, s, 72, 50, 0);
        const Rect to = place(rng, s, 64, 48, 2);
        Pixmap<uint8_t> a = before, b = before;
        if constexpr (std::is_same_v<Copy, Nuv_PixmapCopyRect8Func>) {
            portable(src.data(), src.pitch, a.data(), a.pitch, from.x, from.y, to.x, to.y, to.w,
                     to.h);
            handWritten(src.data(), src.pitch, b.data(), b.pitch, from.x, from.y, to.x, to.y, to.w,
                        to.h);
        } else {
            portable(src.data(), src.pitch, a.data(), a.pitch, from.x, from.y, to.x, to.y, to.w,
                     to.h, mask);
            handWritten(src.data(), src.pitch, b.data(), b.pitch, from.x, from.y, to.x, to.y, to.w,
                        to.h, mask);
        }
        expectSame(a, b, before, to);
    }
}

TEST(PixmapX86, CopyRect8MatchesPortable) {
    compareCopies<Nuv_PixmapCopyRect8Func>(Nuv_C_PixmapCopyRect8, Nuv_X86_PixmapCopyRect8, false);
}

TEST(PixmapX86, CopyRect8MaskSourceMatchesPortable) {
    compareCopies<Nuv_PixmapCopyRect8MaskSourceFunc>(Nuv_C_PixmapCopyRect8MaskSource,
                                                     Nuv_X86_PixmapCopyRect8MaskSource, true);
}

TEST(PixmapMmx, CopyRect8MaskSourceMatchesPortable) {
    compareCopies<Nuv_PixmapCopyRect8MaskSourceFunc>(Nuv_C_PixmapCopyRect8MaskSource,
                                                     Nuv_MMX_PixmapCopyRect8MaskSource, true);
}

void compareFills(Nuv_PixmapFillRect8Func handWritten) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> byte(0, 255);
    for (Size s : sizes(rng)) {
        const int32_t value = byte(rng);
        const Pixmap<uint8_t> before(64, 48, rng);
        const Rect r = place(rng, s, 64, 48, 2);
        Pixmap<uint8_t> a = before, b = before;
        Nuv_C_PixmapFillRect8(a.data(), a.pitch, r.x, r.y, r.w, r.h, value);
        handWritten(b.data(), b.pitch, r.x, r.y, r.w, r.h, value);
        expectSame(a, b, before, r);
    }
}

TEST(PixmapX86, FillRect8MatchesPortable) {
    compareFills(Nuv_X86_PixmapFillRect8);
}

TEST(PixmapMmx, FillRect8MatchesPortable) {
    compareFills(Nuv_MMX_PixmapFillRect8);
}

// Without EMMS the x87 register stack stays full after MMX code, and the
// next floating-point load yields NaN.
TEST(PixmapMmx, LeavesTheFloatingPointUnitUsable) {
    uint8_t src[64] = {}, dst[64] = {};
    auto x87Works = [] {
        volatile long double a = 1.5L, b = 2.25L;
        return a * b + a == 4.875L;
    };
    for (int32_t w : {0, 5, 16}) {
        Nuv_MMX_PixmapFillRect8(dst, 32, 0, 0, w, 2, 7);
        EXPECT_TRUE(x87Works()) << "after the fill, w = " << w;
        Nuv_MMX_PixmapCopyRect8MaskSource(src, 32, dst, 32, 0, 0, 0, 0, w, 2, 7);
        EXPECT_TRUE(x87Works()) << "after the masked copy, w = " << w;
    }
}

} // namespace
