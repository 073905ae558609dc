// Translation Kit on gdk-pixbuf, which reads PNG, JPEG, GIF, BMP, TIFF and
// the other formats it has loaders for; and the bitmaps it fills.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "BeKitsControl.h"
#include "Layer.h"
#include "TranslationUtils.h"

namespace {

std::atomic<int32> bitmapSpace{B_RGB32};

// Zero marks a colour space no bitmap can be made in; the constructor then leaves bits null.
int32 BytesPerPixel(color_space space) {
    switch (space) {
    case B_RGB32:
        return 4;
    case B_RGB24:
        return 3;
    case B_CMAP8:
        return 1;
    default:
        return 0;
    }
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space)
    : bounds(bounds), space(space), bytesPerRow(0), bits(nullptr) {
    // Both edges of bounds belong to the bitmap, so 0 to 639 is 640 pixels wide.
    int32 width = bounds.IntegerWidth() + 1;
    int32 height = bounds.IntegerHeight() + 1;
    int32 pixel = BytesPerPixel(space);
    // Dividing instead of multiplying keeps the test itself from overflowing, and ensures that the
    // whole byte count fits the int32 that BitsLength returns.
    if (pixel == 0 || width <= 0 || height <= 0 || width > INT32_MAX / pixel / height)
        return;
    bytesPerRow = width * pixel;
    bits = static_cast<uint8*>(std::calloc(size_t(height), size_t(bytesPerRow)));
}

BBitmap::~BBitmap() {
    std::free(bits);
}

status_t BBitmap::InitCheck() const {
    return bits != nullptr ? B_OK : B_NO_MEMORY;
}

BRect BBitmap::Bounds() const {
    return bounds;
}

void* BBitmap::Bits() const {
    return bits;
}

int32 BBitmap::BitsLength() const {
    return bits != nullptr ? bytesPerRow * (bounds.IntegerHeight() + 1) : 0;
}

int32 BBitmap::BytesPerRow() const {
    return bytesPerRow;
}

color_space BBitmap::ColorSpace() const {
    return space;
}

// Returns a new bitmap the caller must delete, or null when the file can't be loaded or isn't 8
// bits per sample with at least three channels.
BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster*) {
    if (name == nullptr)
        return nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(bekits::HostPath(name).c_str(), nullptr);
    if (image == nullptr)
        return nullptr;
    int width = gdk_pixbuf_get_width(image);
    int height = gdk_pixbuf_get_height(image);
    int channels = gdk_pixbuf_get_n_channels(image);
    int stride = gdk_pixbuf_get_rowstride(image);
    const guchar* pixels = gdk_pixbuf_read_pixels(image);
    auto space = color_space(bitmapSpace.load());
    auto* bitmap = new BBitmap(BRect(0, 0, float(width - 1), float(height - 1)), space);
    if (bitmap->InitCheck() != B_OK || gdk_pixbuf_get_bits_per_sample(image) != 8 || channels < 3) {
        delete bitmap;
        g_object_unref(image);
        return nullptr;
    }
    int32 pixel = BytesPerPixel(space);
    auto* out = static_cast<uint8*>(bitmap->Bits());
    for (int y = 0; y < height; ++y) {
        // A row may be padded, so each one is found by stride and not by width times channels.
        const guchar* in = pixels + size_t(y) * size_t(stride);
        uint8* row = out + size_t(y) * size_t(bitmap->BytesPerRow());
        for (int x = 0; x < width; ++x, in += channels, row += pixel) {
            // gdk-pixbuf stores red, green, blue; the bitmap takes blue first.
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
            // Images without an alpha channel become fully opaque; B_RGB24 has no fourth byte to
            // fill.
            if (pixel == 4)
                row[3] = channels == 4 ? in[3] : 255;
        }
    }
    g_object_unref(image);
    return bitmap;
}

// Affects bitmaps GetBitmap makes from now on. Any value other than B_RGB24 selects B_RGB32, so
// the copy loop there meets only 3 or 4 bytes per pixel.
void bekits_set_bitmap_space(int32 space) {
    bitmapSpace = space == B_RGB24 ? B_RGB24 : B_RGB32;
}
