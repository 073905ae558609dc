#include "platform/desktop/Desktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nd = nuv_desktop;

namespace {

struct DepthCase {
    int32_t depth;
    uint32_t raw;      // one pixel as stored
    uint32_t expected; // as read back
};

class DesktopTest : public ::testing::Test {
  protected:
    void TearDown() override {
        nd::SetComposeHook(nullptr, nullptr);
        nd::SetInputSink(nullptr, nullptr);
        nd::Destroy();
    }
};

TEST_F(DesktopTest, RefusesOtherDepthsAndSizes) {
    EXPECT_FALSE(nd::Configure(64, 48, 24));
    EXPECT_FALSE(nd::Configure(0, 48, 8));
    EXPECT_FALSE(nd::Configure(64, 9000, 8));
    EXPECT_EQ(nd::FrameBuffer(), nullptr);
    EXPECT_TRUE(nd::ReadScreen().empty());
}

// Each depth's layout read back at a pixel away from the corner, the rest black.
TEST_F(DesktopTest, ReadsBackEveryDepth) {
    const DepthCase cases[] = {
        {8, 7, 0x123456},
        {15, (31u << 10) | (16u << 5) | 1u, 0xFF8408},
        {16, (31u << 11) | (32u << 5) | 1u, 0xFF8208},
        {32, 0xAA102030, 0x102030},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.depth);
        ASSERT_TRUE(nd::Configure(5, 3, c.depth));
        int32_t bpp = c.depth == 8 ? 1 : c.depth == 32 ? 4 : 2;
        ASSERT_EQ(nd::BytesPerRow(), 5 * bpp);
        uint32_t palette[8] = {};
        palette[7] = 0x123456;
        nd::SetPalette(0, 8, palette);
        {
            nd::LockGuard guard;
            uint8_t* p = nd::FrameBuffer() + 2 * nd::BytesPerRow() + 3 * bpp;
            std::memcpy(p, &c.raw, size_t(bpp));
        }
        int32_t w = 0, h = 0;
        std::vector<uint32_t> screen = nd::ReadScreen(&w, &h);
        ASSERT_EQ(w, 5);
        ASSERT_EQ(h, 3);
        for (size_t i = 0; i < screen.size(); ++i)
            EXPECT_EQ(screen[i], i == 2 * 5 + 3 ? c.expected : 0u) << i;
    }
}

// Colours written at each depth read back as ShownColour says, at 8 bits
// through the palette: an entry's own colour (the lowest of two equal
// entries), else the nearest entry.
TEST_F(DesktopTest, WritesColoursAtEveryDepth) {
    const uint32_t colours[4] = {0x123456, 0xFF8008, 0x000000, 0xF0F0F0};
    const struct {
        int32_t depth;
        uint32_t shown[4];
    } cases[] = {
        {8, {0x123456, 0xFF8008, 0x000000, 0xFFFFFF}},
        {15, {0x103152, 0xFF8408, 0x000000, 0xF7F7F7}},
        {16, {0x103452, 0xFF8208, 0x000000, 0xF7F3F7}},
        {32, {0x123456, 0xFF8008, 0x000000, 0xF0F0F0}},
    };
    uint32_t palette[5] = {0, 0x123456, 0xFF8008, 0xFFFFFF, 0x123456};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ASSERT_TRUE(nd::Configure(4, 1, c.depth));
        nd::SetPalette(0, 5, palette);
        nd::WritePixels(colours, 4, 1);
        EXPECT_EQ(nd::ReadScreen(), std::vector<uint32_t>(c.shown, c.shown + 4));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(nd::ShownColour(colours[i]), c.shown[i]) << i;
        if (c.depth == 8) {
            EXPECT_EQ(nd::FrameBuffer()[0], 1); // not 4
        }
    }
}

TEST_F(DesktopTest, ComposeHookRunsBeforeEveryRead) {
    ASSERT_TRUE(nd::Configure(2, 2, 32));
    int calls = 0;
    nd::SetComposeHook(
        [](void* user) {
            ++*static_cast<int*>(user);
            nd::LockGuard guard;
            uint32_t white = 0xFFFFFF;
            std::memcpy(nd::FrameBuffer(), &white, 4);
        },
        &calls);
    EXPECT_EQ(nd::ReadScreen()[0], 0xFFFFFFu);
    nuv_test::TempDir dir;
    EXPECT_TRUE(nd::WritePng(dir.path() + "/a.png"));
    EXPECT_EQ(calls, 2);
}

TEST_F(DesktopTest, PngRoundTrip) {
    ASSERT_TRUE(nd::Configure(7, 4, 8));
    uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF80, 0x0102FE};
    nd::SetPalette(0, 4, palette);
    {
        nd::LockGuard guard;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 7; ++x)
                nd::FrameBuffer()[y * nd::BytesPerRow() + x] = uint8_t((x + y) % 4);
    }
    nuv_test::TempDir dir;
    std::string path = dir.path() + "/shot.png";
    ASSERT_TRUE(nd::WritePng(path));
    int32_t w, h;
    std::vector<uint32_t> read;
    ASSERT_TRUE(nd::ReadPng(path, &w, &h, &read));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(read, nd::ReadScreen());
    EXPECT_FALSE(nd::WritePng(dir.path() + "/missing/shot.png"));
    EXPECT_FALSE(nd::ReadPng(dir.path() + "/none.png", &w, &h, &read));
}

struct Recorder {
    std::vector<nd::InputEvent> events;
    static void Sink(const nd::InputEvent& e, void* user) {
        static_cast<Recorder*>(user)->events.push_back(e);
    }
};

TEST_F(DesktopTest, InjectedInputUpdatesDevicesThenReachesSink) {
    ASSERT_TRUE(nd::Configure(100, 50, 16));
    Recorder r;
    nd::SetInputSink(Recorder::Sink, &r);
    nd::InjectPointerMove(150, -3); // clamped
    nd::InjectButton(3, true);
    nd::InjectButton(3, true); // already down: dropped
    nd::InjectKey('A', 'a', 38, true);
    nd::InjectKey('A', 'a', 38, true); // a repeat
    EXPECT_TRUE(nd::KeyHeldByCode(38));
    EXPECT_TRUE(nd::KeyHeldBySym('a'));
    EXPECT_EQ(nd::HeldKeys(), std::vector<uint32_t>{38});
    nd::InjectKey('A', 'a', 38, false);
    nd::InjectKey('A', 'a', 38, false); // not held: dropped
    nd::InjectButton(3, false);
    nd::InjectCloseRequest();
    EXPECT_FALSE(nd::KeyHeldByCode(38));

    ASSERT_EQ(r.events.size(), 7u);
    EXPECT_EQ(r.events[0].kind, nd::EventKind::PointerMove);
    EXPECT_EQ(r.events[0].x, 99);
    EXPECT_EQ(r.events[0].y, 0);
    EXPECT_EQ(r.events[1].kind, nd::EventKind::ButtonDown);
    EXPECT_EQ(r.events[1].button, 3u);
    EXPECT_EQ(r.events[1].buttons, 4u);
    EXPECT_EQ(r.events[2].kind, nd::EventKind::KeyDown);
    EXPECT_FALSE(r.events[2].repeat);
    EXPECT_EQ(r.events[2].keysym, uint32_t('A'));
    EXPECT_EQ(r.events[2].keycap, uint32_t('a'));
    EXPECT_TRUE(r.events[3].repeat);
    EXPECT_EQ(r.events[4].kind, nd::EventKind::KeyUp);
    EXPECT_EQ(r.events[5].kind, nd::EventKind::ButtonUp);
    EXPECT_EQ(r.events[5].buttons, 0u);
    EXPECT_EQ(r.events[6].kind, nd::EventKind::CloseRequest);
    nd::SetPointerPosition(10, 20);
    EXPECT_EQ(nd::Pointer().x, 10);
    EXPECT_EQ(r.events.size(), 7u);
}

} // namespace
