// The palette and the video overlay as a Photon program uses them: the
// palette's colours from its first element on, the scaler's formats and
// records, and what the composed screen shows for each set of flags.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <Pt.h>
#include <photon/ScreenControl.h>

#include "support/ChildProcess.h"

namespace {

constexpr int kW = 64, kH = 48;

// A child on the Photon thread with a realized 32x16 window at (8, 8) on a
// 64x48 desktop; prints what body prints.
nuv_test::ChildResult WithWindow(void (*body)(PtWidget_t*)) {
    return nuv_test::RunInChild([body] {
        int argc = 0;
        PtAppInit(nullptr, &argc, nullptr, 0, nullptr);
        PhCtlSetDesktopSize(kW, kH);
        const PhDim_t dim = {32, 16};
        const PhPoint_t pos = {8, 8};
        const PtArg_t args[] = {{Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
                                {Pt_ARG_POS, reinterpret_cast<long>(&pos), 0}};
        PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, 2, args);
        PtRealizeWidget(w);
        PgSetRegion(PtWidgetRid(w));
        body(w);
        return 0;
    });
}

uint32_t ScreenAt(int x, int y) {
    std::vector<uint32_t> screen(kW * kH);
    PhCtlReadScreen(screen.data(), kW, kH);
    return screen[y * kW + x];
}

TEST(PhotonPalette, ColoursComeFromThePalettesFirstElement) {
    auto child = WithWindow([](PtWidget_t*) {
        const PgColor_t colours[2] = {0xFF0000, 0x00FF00};
        PgSetPalette(colours, 0, 16, 2, Pg_PALSET_SOFT, 0);
        const uint8_t image[2] = {16, 17};
        const PhPoint_t at = {0, 0};
        const PhDim_t size = {2, 1};
        PgDrawImagemx(image, Pg_IMAGE_PALETTE_BYTE, &at, &size, 2, 0);
        PgFlush();
        std::printf("%06x %06x\n", ScreenAt(8, 8), ScreenAt(9, 8));
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "ff0000 00ff00\n");
}

TEST(PhotonScaler, CapabilitiesListTheFormatsInTheDocumentedRecord) {
    auto child = WithWindow([](PtWidget_t*) {
        PgVideoChannel_t* channel = PgCreateVideoChannel(Pg_VIDEO_CHANNEL_SCALER, 0);
        PgScalerCaps_t caps = {};
        caps.size = sizeof caps;
        for (int i = 0; PgGetScalerCapabilities(channel, i, &caps) == 0; ++i)
            std::printf("%s ", caps.format == Pg_VIDEO_FORMAT_YV12     ? "YV12"
                               : caps.format == Pg_VIDEO_FORMAT_RGB565 ? "RGB565"
                                                                       : "?");
        caps.size = 60;
        std::printf("short record %d\n", PgGetScalerCapabilities(channel, 0, &caps));
        PgDestroyVideoChannel(channel);
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "YV12 RGB565 short record -1\n");
}

// Configures the scaler onto the window's area with flags and key, the
// window painted in `paint`, the surface one colour; prints the screen at
// the window's middle.
struct Keying {
    unsigned flags;
    PgColor_t paint, key;
    unsigned format;
    uint32_t shown;
};
Keying keying;

void ShowOverlay(PtWidget_t*) {
    PgSetFillColor(keying.paint);
    PgDrawIRect(0, 0, 31, 15, Pg_DRAW_FILL);
    PgFlush();
    PgVideoChannel_t* channel = PgCreateVideoChannel(Pg_VIDEO_CHANNEL_SCALER, 0);
    PgScalerProps_t props;
    std::memset(&props, 0, sizeof props);
    props.size = sizeof props;
    props.format = keying.format;
    props.flags = keying.flags;
    props.color_key = keying.key;
    props.viewport = {{8, 8}, {39, 23}};
    props.src_dim = {16, 8};
    std::printf("config %d ", PgConfigScalerChannel(channel, &props));
    if (keying.format == Pg_VIDEO_FORMAT_RGB565) {
        auto* row = static_cast<uint8_t*>(PdGetOffscreenContextPtr(channel->yplane1));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint16_t blue = 0x001F;
                std::memcpy(row + y * channel->yplane1->pitch + 2 * x, &blue, 2);
            }
    } else {
        // Video-range white: Y 235, no colour.
        PdOffscreenContext_t* planes[3] = {channel->yplane1, channel->uplane1, channel->vplane1};
        const int fill[3] = {235, 128, 128};
        for (int p = 0; p < 3; ++p)
            std::memset(PdGetOffscreenContextPtr(planes[p]), fill[p],
                        size_t(planes[p]->pitch) * planes[p]->dim.h);
    }
    std::printf("%06x\n", ScreenAt(20, 12));
}

TEST(PhotonScaler, FlagsAndKeyDecideWhereThePictureShows) {
    constexpr PgColor_t kOther = 0x123456, kBlue = 0x0000FF;
    const PgColor_t chroma = 0xFF00FF; // what PgGetOverlayChromaColor reports
    const unsigned on = Pg_SCALER_PROP_SCALER_ENABLE, keyed = on | Pg_SCALER_PROP_CHROMA_ENABLE,
                   mine = keyed | Pg_SCALER_PROP_CHROMA_SPECIFY_KEY_MASK;
    const Keying cases[] = {
        {on, kOther, 0, Pg_VIDEO_FORMAT_RGB565, kBlue}, // no keying: everywhere
        {Pg_SCALER_PROP_CHROMA_ENABLE, chroma, 0, Pg_VIDEO_FORMAT_RGB565, chroma}, // not enabled
        {keyed, chroma, kOther, Pg_VIDEO_FORMAT_RGB565, kBlue},  // the default key
        {keyed, kOther, kOther, Pg_VIDEO_FORMAT_RGB565, kOther}, // color_key unused
        {mine, kOther, kOther, Pg_VIDEO_FORMAT_RGB565, kBlue},   // the given key
        {mine, chroma, kOther, Pg_VIDEO_FORMAT_RGB565, chroma},  // not the default then
        {keyed, chroma, 0, Pg_VIDEO_FORMAT_YV12, 0xFFFFFF},      // the planar format
    };
    for (const Keying& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " paint " << c.paint);
        keying = c;
        auto child = WithWindow(ShowOverlay);
        ASSERT_TRUE(child.exited) << child.signal << child.err;
        char want[32];
        std::snprintf(want, sizeof want, "config 1 %06x\n", c.shown);
        EXPECT_EQ(child.out, want);
    }
}

TEST(PhotonScaler, ConfigurationRefusesWhatTheScalerCannotTake) {
    auto child = WithWindow([](PtWidget_t*) {
        PgVideoChannel_t* channel = PgCreateVideoChannel(Pg_VIDEO_CHANNEL_SCALER, 0);
        struct {
            unsigned size, format;
            unsigned short w, h;
        } cases[] = {
            {sizeof(PgScalerProps_t), Pg_VIDEO_FORMAT_RGB565, 16, 8},
            {sizeof(PgScalerProps_t) - 4, Pg_VIDEO_FORMAT_RGB565, 16, 8},
            {sizeof(PgScalerProps_t), Pg_VIDEO_FORMAT_RGB8888, 16, 8},
            {sizeof(PgScalerProps_t), Pg_VIDEO_FORMAT_YV12, 15, 8},
            {sizeof(PgScalerProps_t), Pg_VIDEO_FORMAT_RGB565, 2049, 8},
            {sizeof(PgScalerProps_t), Pg_VIDEO_FORMAT_RGB565, 16, 8},
        };
        for (const auto& c : cases) {
            PgScalerProps_t props;
            std::memset(&props, 0, sizeof props);
            props.size = c.size;
            props.format = c.format;
            props.viewport = {{0, 0}, {31, 15}};
            props.src_dim = {c.w, c.h};
            std::printf("%d ", PgConfigScalerChannel(channel, &props));
        }
        std::printf("\n");
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    // The last is the same configuration as the first: the surface stays.
    EXPECT_EQ(child.out, "1 -1 -1 -1 -1 0 \n");
}

} // namespace
