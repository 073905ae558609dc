// BScreen's system palette as a BeOS program looks colours up in it.

#include <Screen.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Distance(rgb_color c, int32 r, int32 g, int32 b) {
    return std::sqrt(double((c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) +
                            (c.blue - b) * (c.blue - b)));
}

// The table reads 5 bits a component, so a colour moves by up to 7 a
// component before its nearest system colour is found: the answer lies at
// most twice that far beyond the nearest one.
TEST(BScreenPalette, IndexForColorFindsANearSystemColour) {
    BScreen screen;
    const double slack = 2 * std::sqrt(3.0) * 7;
    for (int32 v = 0; v < 256; v += 3) {
        const int32 colours[][3] = {{v, v, v}, {v, 255 - v, v * 3 % 256}, {v / 51 * 51, 0, 255}};
        for (const auto& c : colours) {
            const rgb_color got =
                screen.ColorForIndex(screen.IndexForColor(uint8(c[0]), uint8(c[1]), uint8(c[2])));
            double best = 1e9;
            for (int32 i = 0; i < 256; ++i)
                best = std::min(best, Distance(screen.ColorForIndex(uint8(i)), c[0], c[1], c[2]));
            EXPECT_LE(Distance(got, c[0], c[1], c[2]), best + slack) << c[0] << " " << c[1];
        }
    }
    EXPECT_EQ(screen.IndexForColor(0, 0, 0), 0);
    EXPECT_EQ(screen.IndexForColor(255, 0, 0), 5 * 36);
}

} // namespace
