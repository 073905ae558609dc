// Pixels read back from the window after presentation, on servers of each
// display depth.

#include "display/DisplayTest.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

using namespace nuv_test;

namespace {

// 1200 pixels leave room for all 256 colour indices, and twice the size, 80x60, still fits the
// 320x240 servers.
constexpr int32_t kWidth = 40, kHeight = 30;

// The server's arguments and the depth the library must report for them. They can differ: a 24-bit
// screen is reported as 32.
struct DepthCase {
    std::vector<std::string> args;
    int32_t displayDepth;
};

std::ostream& operator<<(std::ostream& out, const DepthCase& c) {
    // Labels a case by its screen geometry, plus the option pair if present: "320x240x8 -cc4".
    // Extra arguments must come in twos, since index 4 is read once there are more than three.
    return out << c.args[2] << (c.args.size() > 3 ? " " + c.args[3] + c.args[4] : "");
}

Nuv_ColorEntry PaletteColour(int i) {
    // Green alone tells all 256 entries apart at full depth. Entry 10 is (370 & 255, 245, 910 &
    // 255), or (114, 245, 142).
    return {i * 37 & 255, 255 - i, i * 91 & 255};
}

// A back-buffer picture: each frame draws a different one.
uint8_t Picture(int frame, int x, int y) {
    // The sum wraps at 256. Pixel (3, 4) is 73 in frame 0 and 174 in frame 1, so a pixel left from
    // the other frame has another index.
    return static_cast<uint8_t>(x * 7 + y * 13 + frame * 101);
}

struct Channel {
    int shift = 0, bits = 0;
};
// Splits a visual's colour mask into position and width: 0xF800 gives shift 11 and 5 bits. The set
// bits must be adjacent; an empty mask gives 0 and 0.
Channel ChannelOf(unsigned long mask) {
    Channel c;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        c.shift++;
    }
    while (mask & 1) {
        mask >>= 1;
        c.bits++;
    }
    return c;
}

class BlitTest : public ::testing::TestWithParam<DepthCase> {
  protected:
    void SetUp() override {
        ASSERT_NE(server.display, nullptr);
        // The hooks are process-wide, so any left by an earlier test are removed before the screen
        // exists.
        SetAllHooks(nullptr, nullptr, nullptr, nullptr);
        CreateScreen(kWidth, kHeight);
        ASSERT_EQ(Nuv_Screen->d_depth, GetParam().displayDepth);
        Nuv_ScreenShow(true);
        std::vector<Nuv_ColorEntry> colours;
        for (int i = 0; i < 256; i++) {
            colours.push_back(PaletteColour(i));
        }
        // The last argument is 0 here; ColourUpdatePresentsTheWholeScreen passes 1 to have the
        // update presented as well.
        Nuv_ScreenSetColorList(colours.data(), 0, 256, 0);
        XWindowAttributes attributes;
        // The window's visual supplies the masks for Expected, and the library's colormap lets the
        // server translate pixels back to colours.
        XGetWindowAttributes(server.display, Backend()->window, &attributes);
        visual = attributes.visual;
        colormap = Backend()->colormap;
    }
    void TearDown() override { Nuv_ScreenClose(); }

    void Draw(int frame) {
        Nuv_BackBufferDesc desc;
        Nuv_ScreenGetBackBuffer(&desc);
        for (int y = 0; y < desc.height; y++) {
            for (int x = 0; x < desc.width; x++) {
                // Rows are `pitch` bytes apart, which need not equal the width.
                desc.buffer[y * desc.pitch + x] = Picture(frame, x, y);
            }
        }
        Nuv_ScreenReleaseBackBuffer();
    }

    // The pixel value that colour index i should have on this display.
    unsigned long Expected(int i) const {
        const Nuv_ColorEntry c = PaletteColour(i);
        unsigned long pixel = 0;
        for (auto [component, mask] :
             {std::pair{c.red, visual->red_mask}, std::pair{c.green, visual->green_mask},
              std::pair{c.blue, visual->blue_mask}}) {
            const Channel ch = ChannelOf(mask);
            // Keeps the top bits of each component. Entry 10 on a 5-6-5 display: 114 >> 3 = 14,
            // 245 >> 2 = 61 and 142 >> 3 = 17 combine to 0x77B1.
            pixel |= static_cast<unsigned long>(component >> (8 - ch.bits)) << ch.shift;
        }
        return pixel;
    }

    // Compares the window with frame `inside` within the rectangles (in
    // back-buffer pixels) and with frame `outside` elsewhere.
    void ExpectWindow(int scale, int inside, int outside, std::vector<Nuv_RectStruct> rects) {
        // The library draws over its own connection, so its requests must be finished before this
        // connection reads the window.
        SyncLibrary();
        const int w = kWidth * scale, h = kHeight * scale;
        XImage* image =
            XGetImage(server.display, Backend()->window, 0, 0, w, h, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        // Stops after five bad pixels, so that a wholly wrong frame does not flood the log.
        int wrong = 0;
        for (int y = 0; y < h && wrong < 5; y++) {
            for (int x = 0; x < w && wrong < 5; x++) {
                // Division maps each window pixel to its back-buffer pixel. At scale 2, a
                // rectangle from 5 to 17 covers window columns 10 to 33, as the right edge is
                // exclusive.
                const int bx = x / scale, by = y / scale;
                bool in = false;
                for (const Nuv_RectStruct& r : rects) {
                    in = in || (bx >= r.left && bx < r.right && by >= r.top && by < r.bottom);
                }
                const unsigned long want = Expected(Picture(in ? inside : outside, bx, by));
                // Drops the top byte, which carries no colour in a 24-bit visual.
                const unsigned long got = XGetPixel(image, x, y) & ~0xff000000ul;
                if (got != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                  << ", expected " << want;
                    wrong++;
                }
            }
        }
        XDestroyImage(image);
    }

    XvfbServer server{GetParam().args};
    // Without a frame cap no flip sleeps or is skipped, so each comparison sees the frame just
    // flipped.
    UnpacedFlips unpaced;
    Visual* visual = nullptr;
    Colormap colormap = 0;
};

TEST_P(BlitTest, PresentsTheMarkedRectanglesAtOneAndTwoTimes) {
    Draw(0);
    // A left edge of -1 marks the whole back buffer.
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    ExpectWindow(1, 0, 0, {});

    // The whole back buffer changes but only two rectangles are marked, so the rest of the window
    // must keep frame 0.
    Draw(1);
    Nuv_ScreenAddModifiedRect(3, 4, 10, 9);
    Nuv_ScreenAddModifiedRect(8, 7, 25, 20); // overlaps the first
    Nuv_ScreenFlip();
    ExpectWindow(1, 1, 0, {{3, 4, 10, 9}, {8, 7, 25, 20}});

    Nuv_ScreenSetScale(2);
    Draw(2);
    // A full present at the new scale gives the partial one below a known background.
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    ExpectWindow(2, 2, 2, {});

    Draw(3);
    Nuv_ScreenAddModifiedRect(5, 6, 17, 23);
    Nuv_ScreenFlip();
    ExpectWindow(2, 3, 2, {{5, 6, 17, 23}});
}

TEST_P(BlitTest, DisplayShowsTheGamesColours) {
    // Each colour index in turn, as the server itself reads the pixel.
    Nuv_BackBufferDesc desc;
    Nuv_ScreenGetBackBuffer(&desc);
    for (int i = 0; i < 256; i++) {
        // Index i goes to column i % 40 of row i / 40, so 255 lands at column 15 of row 6.
        desc.buffer[(i / kWidth) * desc.pitch + i % kWidth] = static_cast<uint8_t>(i);
    }
    Nuv_ScreenReleaseBackBuffer();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    SyncLibrary();
    XImage* image =
        XGetImage(server.display, Backend()->window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The step between levels a channel can show: 8 for 5 bits, 4 for 6 bits, 1 for 8 bits.
    const int tolerance[3] = {256 >> ChannelOf(visual->red_mask).bits,
                              256 >> ChannelOf(visual->green_mask).bits,
                              256 >> ChannelOf(visual->blue_mask).bits};
    for (int i = 0; i < 256; i++) {
        XColor shown;
        shown.pixel = XGetPixel(image, i % kWidth, i / kWidth) & ~0xff000000ul;
        // The server returns 16 bits per component, hence the shifts by 8 below. This checks the
        // result without relying on Expected.
        XQueryColor(server.display, colormap, &shown);
        const Nuv_ColorEntry want = PaletteColour(i);
        EXPECT_NEAR(shown.red >> 8, want.red, tolerance[0]) << i;
        EXPECT_NEAR(shown.green >> 8, want.green, tolerance[1]) << i;
        EXPECT_NEAR(shown.blue >> 8, want.blue, tolerance[2]) << i;
    }
    XDestroyImage(image);
}

TEST_P(BlitTest, RectanglesOutsideTheBackBufferAreClipped) {
    Draw(0);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    for (int scale : {1, 2}) {
        Nuv_ScreenSetScale(scale);
        Draw(scale);
        Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        Nuv_ScreenFlip();
        Draw(5 + scale);
        Nuv_ScreenAddModifiedRect(-20, -5, 4, 6);                 // over the top left corner
        Nuv_ScreenAddModifiedRect(30, 25, 500, 400);              // over the bottom right corner
        Nuv_ScreenAddModifiedRect(-100, 10, -50, 20);             // entirely outside
        Nuv_ScreenAddModifiedRect(20, 20, 10, 10);                // inverted
        Nuv_ScreenAddModifiedRect(-2000000000, 0, 5, 2000000000); // scaling would overflow
        Nuv_ScreenFlip();
        // The flip must empty the region even though some of the marked rectangles lie outside.
        EXPECT_EQ(Nuv_Screen->region->CountRects(), 0);
        // What is left after clipping to 40x30. The outside and inverted rectangles add nothing,
        // and the huge one becomes a strip 5 pixels wide over the full height.
        ExpectWindow(scale, 5 + scale, scale,
                     {{0, 0, 4, 6}, {30, 25, kWidth, kHeight}, {0, 0, 5, kHeight}});
    }
}

TEST_P(BlitTest, ColourUpdatePresentsTheWholeScreen) {
    Draw(0);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    Draw(1);
    // A count of 0 changes no colour, and nothing is marked or flipped here: the final 1 alone
    // must bring frame 1 to the window.
    Nuv_ScreenSetColorList(nullptr, 0, 0, 1);
    ExpectWindow(1, 1, 1, {});
}

INSTANTIATE_TEST_SUITE_P(Depths, BlitTest,
                         ::testing::Values(DepthCase{{"-screen", "0", "320x240x24"}, 32},
                                           DepthCase{{"-screen", "0", "320x240x16"}, 16},
                                           DepthCase{{"-screen", "0", "320x240x15"}, 15},
                                           DepthCase{{"-screen", "0", "320x240x8", "-cc", "4"},
                                                     8}));

TEST(Blit8Bit, TwoTimesSaysSoOncePerPresentation) {
    XvfbServer server({"-screen", "0", "320x240x8", "-cc", "4"});
    UnpacedFlips unpaced;
    ASSERT_NE(server.display, nullptr);
    testing::internal::CaptureStdout();
    // Called directly because CreateScreen captures stdout itself, and captures cannot be nested.
    ASSERT_TRUE(Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8));
    Nuv_ScreenSetScale(2);
    Nuv_ScreenFlip();
    // Two rectangles in one flip must still print one line, so the two flips give two lines in
    // total.
    Nuv_ScreenAddModifiedRect(1, 1, 2, 2);
    Nuv_ScreenAddModifiedRect(3, 3, 4, 4);
    Nuv_ScreenFlip();
    Nuv_ScreenClose();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "d_depth=8\nblitting 2x\nblitting 2x\n");
}

} // namespace
