// Drawing as a Photon program does it: what waits in the draw buffer until
// PgFlush, what goes straight to the window because the buffer cannot hold
// it, in the order drawn, clipped to the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <photon/Draw.h>
#include <photon/Photon.h>
#include <photon/ScreenControl.h>
#include <photon/Window.h>

#include "support/ChildProcess.h"

namespace {

constexpr int kW = 64, kH = 48;
constexpr PhPoint_t kWindowAt = {8, 8};

// A child on the Photon thread with a realized 32x16 window at (8, 8) and
// a palette whose entry i is 0x0101 * i + 0x010000 * (i & 1).
nuv_test::ChildResult WithWindow(void (*body)()) {
    return nuv_test::RunInChild([body] {
        int argc = 0;
        PtAppInit(nullptr, &argc, nullptr, 0, nullptr);
        PhCtlSetDesktopSize(kW, kH);
        const PhDim_t dim = {32, 16};
        const PtArg_t args[] = {{Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
                                {Pt_ARG_POS, reinterpret_cast<long>(&kWindowAt), 0}};
        PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, 2, args);
        PtRealizeWidget(w);
        PgSetRegion(PtWidgetRid(w));
        PgColor_t palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = 0x0101u * uint32_t(i) + 0x010000u * uint32_t(i & 1);
        PgSetPalette(palette, 0, 0, 256, Pg_PALSET_SOFT, 0);
        body();
        return 0;
    });
}

// Window pixels (x, y), as the screen shows them.
std::string At(std::initializer_list<PhPoint_t> points) {
    std::vector<uint32_t> screen(kW * kH);
    PhCtlReadScreen(screen.data(), kW, kH);
    std::string out;
    char text[16];
    for (const PhPoint_t& p : points) {
        std::snprintf(text, sizeof text, "%06x ",
                      screen[(kWindowAt.y + p.y) * kW + kWindowAt.x + p.x]);
        out += text;
    }
    return out;
}

// An image of w x h pixels of index `index`, drawn at (x, y).
void Image(int x, int y, int w, int h, uint8_t index) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), index);
    const PhPoint_t at = {short(x), short(y)};
    const PhDim_t size = {static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
    PgDrawImagemx(pixels.data(), Pg_IMAGE_PALETTE_BYTE, &at, &size, w, 0);
}

// A small image waits for PgFlush and keeps the colours the palette had
// when it was drawn.
TEST(PhotonDraw, TheDrawBufferHoldsDrawingUntilFlushed) {
    auto child = WithWindow([] {
        Image(0, 0, 4, 2, 3);
        std::printf("before %s\n", At({{0, 0}}).c_str());
        const PgColor_t red = 0xFF0000;
        PgSetPalette(&red, 0, 3, 1, Pg_PALSET_SOFT, 0);
        PgFlush();
        std::printf("after %s\n", At({{0, 0}, {3, 1}, {4, 1}}).c_str());
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "before 000000 \nafter 010303 010303 000000 \n");
}

// An image larger than the draw buffer is drawn at once, after what the
// buffer held and before what comes later; parts off the window are cut.
TEST(PhotonDraw, AnImageLargerThanTheBufferGoesStraightToTheWindowInOrder) {
    auto child = WithWindow([] {
        PgSetDrawBufferSize(1024);
        PgSetFillColor(0x00FF00);
        PgDrawIRect(0, 0, 31, 15, Pg_DRAW_FILL); // under the image
        Image(-4, -2, 30, 12, 5);                // 1440 bytes, partly off the window
        std::printf("drawn %s\n", At({{0, 0}, {25, 9}, {26, 9}, {25, 10}}).c_str());
        PgSetFillColor(0x0000FF);
        PgDrawIRect(20, 0, 40, 3, Pg_DRAW_FILL); // over it, waiting
        std::printf("held %s\n", At({{20, 0}}).c_str());
        PgFlush();
        std::printf("flushed %s\n", At({{19, 0}, {20, 0}, {31, 3}}).c_str());
        Image(30, 14, 40, 40, 7); // reaches past the window's lower right
        std::printf("corner %s\n", At({{29, 15}, {30, 14}, {31, 15}}).c_str());
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "drawn 010505 010505 00ff00 00ff00 \nheld 010505 \n"
                         "flushed 010505 0000ff 0000ff \ncorner 00ff00 010707 010707 \n");
}

// The window manager's frame: a window has the border round its area and a
// title bar above it with the title by default, as PtWindow has; each goes
// when its render flag is cleared.
TEST(PhotonFrame, AWindowShowsTheBorderAndTitleItsRenderFlagsAsk) {
    auto child = nuv_test::RunInChild([] {
        int argc = 0;
        PtAppInit(nullptr, &argc, nullptr, 0, nullptr);
        PhCtlSetDesktopSize(kW, kH);
        const PhDim_t dim = {40, 10};
        const PhPoint_t pos = {10, 20};
        const PtArg_t args[] = {{Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
                                {Pt_ARG_POS, reinterpret_cast<long>(&pos), 0},
                                {Pt_ARG_WINDOW_TITLE, reinterpret_cast<long>("Hi"), 0}};
        PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, 3, args);
        PtRealizeWidget(w);
        for (const unsigned long clear : {0, Ph_WM_RENDER_TITLE, Ph_WM_RENDER_BORDER}) {
            const PtArg_t arg = {Pt_ARG_WINDOW_RENDER_FLAGS, 0, long(clear)};
            PtSetResources(w, 1, &arg);
            std::vector<uint32_t> screen(kW * kH);
            PhCtlReadScreen(screen.data(), kW, kH);
            // Left border, the H's first ink and the gap after it, the
            // bar's end, just above the area, the area's first pixel.
            for (const PhPoint_t p : {PhPoint_t{8, 25}, PhPoint_t{13, 10}, PhPoint_t{14, 10},
                                      PhPoint_t{49, 10}, PhPoint_t{10, 18}, PhPoint_t{10, 20}})
                std::printf("%06x ", screen[p.y * kW + p.x]);
            std::printf("\n");
        }
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "b0b0b0 ffffff 3060a0 3060a0 3060a0 000000 \n"
                         "b0b0b0 203050 203050 203050 b0b0b0 000000 \n"
                         "203050 203050 203050 203050 203050 000000 \n");
}

} // namespace
