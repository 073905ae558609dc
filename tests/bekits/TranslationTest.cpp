// The Translation Kit as a BeOS program uses it: GetBitmap hands over a new
// bitmap in the colour space the translator gives, or null.

#include <Bitmap.h>
#include <BeKitsControl.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <memory>
#include <string>

#include "support/TempDir.h"

namespace {

using nuv_test::TempDir;

// A width x 2 picture whose pixel x has red x, green 100, blue 200 and
// (with alpha) alpha 50 + x.
bool SavePng(const std::string& path, int width, bool alpha) {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, 2);
    int channels = alpha ? 4 : 3;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            guchar* p = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture) +
                        x * channels;
            p[0] = guchar(x);
            p[1] = 100;
            p[2] = 200;
            if (alpha)
                p[3] = guchar(50 + x);
        }
    bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}

void SaveBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 64x32 GIF with a two-colour table and the start of its image data.
std::string GifStart(const std::string& size) {
    return std::string("GIF89a", 6) + size +
           std::string("\x80\x00\x00\xff\x00\x00\x00\x00\xff", 9) +
           std::string("\x2c\x00\x00\x00\x00", 5) + size + std::string("\x00\x02\x02\x44\x01", 5);
}

std::unique_ptr<BBitmap> Get(const std::string& path) {
    return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(path.c_str()));
}

class TranslationTest : public ::testing::Test {
  protected:
    void TearDown() override { bekits_set_bitmap_space(B_RGB32); }
    TempDir dir;
};

// Blue, green, red and alpha or unused, each row aligned on a long word.
TEST_F(TranslationTest, PicturesComeInTheTranslatorsColourSpace) {
    struct Case {
        bool alpha;
        int32 space; // asked of the layer, as another translator might give
        color_space expected;
        int32 rowBytes;
    } cases[] = {{false, B_RGB32, B_RGB32, 20},
                 {true, B_RGB32, B_RGBA32, 20},
                 {false, B_RGB24, B_RGB24, 16},
                 {false, B_CMAP8, B_CMAP8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        bekits_set_bitmap_space(c.space);
        ASSERT_TRUE(SavePng(dir / "p.png", 5, c.alpha));
        auto bitmap = Get(dir / "p.png");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->ColorSpace(), c.expected);
        EXPECT_EQ(bitmap->Bounds().right, 4.0f);
        EXPECT_EQ(bitmap->Bounds().bottom, 1.0f);
        EXPECT_EQ(bitmap->BytesPerRow(), c.rowBytes);
        EXPECT_EQ(bitmap->BitsLength(), 2 * c.rowBytes);
        const auto* second = static_cast<const uint8*>(bitmap->Bits()) + c.rowBytes;
        if (c.expected == B_CMAP8) {
            // Nearest in the system palette's colour cube: 0, 102, 204.
            EXPECT_EQ(second[4], 0 * 36 + 2 * 6 + 4);
            continue;
        }
        const uint8* pixel = second + 4 * (c.expected == B_RGB24 ? 3 : 4);
        EXPECT_EQ(pixel[0], 200);
        EXPECT_EQ(pixel[1], 100);
        EXPECT_EQ(pixel[2], 4);
        if (c.expected == B_RGBA32) {
            EXPECT_EQ(pixel[3], 54);
        }
    }
}

// A damaged file is a failed translation, and a picture no bitmap can hold
// is refused from its header, before anything is decoded.
TEST_F(TranslationTest, FailedTranslationsGiveNull) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.gif", GifStart(std::string("\x40\x00\x20\x00", 4))},
        {"huge.gif", GifStart(std::string("\xff\xff\xff\xff", 4)) + std::string("\x00\x3b", 2)},
        {"wide.gif", GifStart(std::string("\xff\x90\xff\xcf", 4)) + std::string("\x00\x3b", 2)},
        {"text.png", "not a picture\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBytes(dir / c.name, c.bytes);
        EXPECT_EQ(Get(dir / c.name), nullptr);
    }
    EXPECT_EQ(Get(dir / "missing.png"), nullptr);
    EXPECT_EQ(BTranslationUtils::GetBitmap(nullptr), nullptr);
}

// A whole GIF reads, so the cut one above fails for being cut.
TEST_F(TranslationTest, WholeGifReads) {
    SaveBytes(dir / "whole.gif",
              GifStart(std::string("\x40\x00\x20\x00", 4)) + std::string("\x00\x3b", 2));
    auto bitmap = Get(dir / "whole.gif");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Bounds().right, 63.0f);
}

} // namespace
