// Image files through the translation service: sizes, and 3-byte red,
// green, blue rows.

#include <Bitmap.h>

#include <gtest/gtest.h>

#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <vector>

#include "beos/BeGame.h"

namespace {

using nuv_test::GameOptions;
using nuv_test::MakeOnRoot;
using nuv_test::RunGame;
using nuv_test::TempDir;

constexpr int kWidth = 64, kHeight = 32;

uint8_t Red(int x, int) {
    return uint8_t(10 + 3 * x);
}
uint8_t Green(int, int y) {
    return uint8_t(20 + 7 * y);
}
uint8_t Blue(int x, int y) {
    return uint8_t(200 - x - y);
}

// A 64x32 picture whose every pixel says where it is, saved in `type`;
// with alpha, half transparent.
bool SavePicture(const std::string& path, const char* type, bool alpha = false) {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, kWidth, kHeight);
    guchar* pixels = gdk_pixbuf_get_pixels(picture);
    int stride = gdk_pixbuf_get_rowstride(picture);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            guchar* p = pixels + y * stride + x * (alpha ? 4 : 3);
            p[0] = Red(x, y);
            p[1] = Green(x, y);
            p[2] = Blue(x, y);
            if (alpha)
                p[3] = 128;
        }
    bool saved = gdk_pixbuf_save(picture, path.c_str(), type, nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeOnRoot(root, "/boot/apps/Game/game", true);
        ASSERT_TRUE(SavePicture(root / "boot/apps/Game/pic.png", "png"));
        ASSERT_TRUE(SavePicture(root / "boot/apps/Game/pic.bmp", "bmp"));
        ASSERT_TRUE(SavePicture(root / "boot/apps/Game/pic.jpg", "jpeg"));
        ASSERT_TRUE(SavePicture(root / "boot/apps/Game/alpha.png", "png", true));
        std::ofstream(root / "boot/apps/Game/notes.txt") << "not a picture\n";
        // A GIF of 64x32 cut short in its image data.
        std::ofstream(root / "boot/apps/Game/cut.gif", std::ios::binary)
            << std::string("GIF89a\x40\x00\x20\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
                           "\x2c\x00\x00\x00\x00\x40\x00\x20\x00\x00\x02\x02\x44\x01",
                           33);
        // A GIF that claims 65535x65535 pixels in 35 bytes.
        std::ofstream(root / "boot/apps/Game/huge.gif", std::ios::binary)
            << std::string("GIF89a\xff\xff\xff\xff\x80\x00\x00\xff\x00\x00\x00\x00\xff"
                           "\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00\x3b",
                           35);
    }

    std::string Run(std::function<int()> game, const GameOptions& options = {}) {
        auto result = RunGame(root, std::move(game), options);
        EXPECT_TRUE(result.exited) << result.out << result.err;
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return result.out;
    }

    TempDir root;
};

// The picture relative to the program's directory (the current one) and by
// its absolute path; lossless formats exactly, JPEG nearly.
TEST_F(ImageTest, PicturesLoadAsRedGreenBlueRows) {
    std::string out = Run([] {
        struct Case {
            const char* file;
            int tolerance;
        } cases[] = {{"pic.png", 0},
                     {"/boot/apps/Game/pic.png", 0},
                     {"pic.bmp", 0},
                     {"alpha.png", 0},
                     {"pic.jpg", 24}};
        for (const Case& c : cases) {
            int width = 0, height = 0;
            int info = Nuv_ImageFileGetInfo(c.file, &width, &height);
            std::vector<uint8_t> buffer(kWidth * kHeight * 3 + 16, 0xAB);
            int load = Nuv_ImageFileLoad(c.file, buffer.data(), width, height, 24);
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const uint8_t* p = &buffer[(y * kWidth + x) * 3];
                    wrong += std::abs(p[0] - Red(x, y)) > c.tolerance ||
                             std::abs(p[1] - Green(x, y)) > c.tolerance ||
                             std::abs(p[2] - Blue(x, y)) > c.tolerance;
                }
            bool tailUntouched =
                std::all_of(buffer.end() - 16, buffer.end(), [](uint8_t b) { return b == 0xAB; });
            std::printf("%s: %d %dx%d %d first %d,%d,%d wrong %d tail %d\n", c.file, info, width,
                        height, load, buffer[0], buffer[1], buffer[2], wrong, tailUntouched);
        }
        return 0;
    });
    EXPECT_NE(out.find("pic.png: 0 64x32 0 first 10,20,200 wrong 0 tail 1\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("/boot/apps/Game/pic.png: 0 64x32 0 first 10,20,200 wrong 0 tail 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("pic.bmp: 0 64x32 0 first 10,20,200 wrong 0 tail 1\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("alpha.png: 0 64x32 0 first 10,20,200 wrong 0 tail 1\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("pic.jpg: 0 64x32 0 first"), std::string::npos) << out;
    EXPECT_NE(out.find(" wrong 0 tail 1\nNuv_Main returned 0\n"), std::string::npos) << out;
}

// Sizes beyond the picture, or decoded pixels of another size than 4
// bytes, would read past the bitmap: refused, the buffer untouched.
TEST_F(ImageTest, LoadsThatWouldReadPastTheBitmapAreRefused) {
    std::string out = Run([] {
        struct Case {
            int width, height, space;
        } cases[] = {{kWidth + 1, kHeight, B_RGB32},
                     {kWidth, kHeight + 1, B_RGB32},
                     {kWidth, kHeight, B_RGB24},
                     {kWidth, kHeight, B_CMAP8},
                     {-1, kHeight, B_RGB32}};
        for (const Case& c : cases) {
            bekits_set_bitmap_space(c.space);
            std::vector<uint8_t> buffer((kWidth + 1) * (kHeight + 1) * 3, 0xAB);
            int load = Nuv_ImageFileLoad("pic.png", buffer.data(), c.width, c.height, 24);
            bool untouched =
                std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAB; });
            std::printf("%d %d\n", load, untouched);
        }
        return 0;
    });
    EXPECT_EQ(out, "-1 1\n-1 1\n-1 1\n-1 1\n-1 1\nNuv_Main returned 0\n");
}

TEST_F(ImageTest, FilesThatAreNoPictureGiveMinusOne) {
    std::string out = Run([] {
        for (const char* file : {"notes.txt", "missing.png", "cut.gif", "huge.gif"}) {
            int width = -5, height = -6;
            uint8_t buffer[3] = {1, 2, 3};
            std::printf("%d %d %d %d %d\n", Nuv_ImageFileGetInfo(file, &width, &height), width,
                        height, Nuv_ImageFileLoad(file, buffer, 1, 1, 24), buffer[0]);
        }
        return 0;
    });
    EXPECT_EQ(out, "-1 -5 -6 -1 1\n-1 -5 -6 -1 1\n-1 -5 -6 -1 1\n-1 -5 -6 -1 1\n"
                   "Nuv_Main returned 0\n");
}

// A depth other than 24 is reported to the debugger; continued, the load
// goes on.
TEST_F(ImageTest, DepthOtherThan24GoesToTheDebugger) {
    std::string out = Run([] {
        std::vector<uint8_t> buffer(kWidth * kHeight * 3);
        int load = Nuv_ImageFileLoad("pic.png", buffer.data(), kWidth, kHeight, 32);
        std::printf("%d %d '%s' %d\n", load, int(bekits_debugger_count()),
                    nuv_test::DebuggerLast().c_str(), buffer[0]);
        return 0;
    });
    EXPECT_EQ(out, "0 1 'depth is not 24!' 10\nNuv_Main returned 0\n");
}

} // namespace
