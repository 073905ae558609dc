// Translation Kit on gdk-pixbuf, which reads PNG, JPEG, GIF, BMP, TIFF and
// the other formats it has loaders for; and the bitmaps it fills.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <new>

#include "BeKitsControl.h"
#include "Screen.h"
#include "TranslationUtils.h"

namespace {

std::atomic<int32> bitmapSpace{B_RGB32};

int32 BytesPerPixel(color_space space) {
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
        return 4;
    case B_RGB24:
        return 3;
    case B_CMAP8:
        return 1;
    default:
        return 0;
    }
}

// Rows are aligned on a long word; 0 when the pixels would not fit in the
// bitmap's 32-bit length.
int32 RowBytes(int32 width, int32 height, color_space space) {
    int32 pixel = BytesPerPixel(space);
    if (pixel == 0 || width <= 0 || height <= 0 || width > (INT32_MAX - 3) / pixel)
        return 0;
    int32 row = (width * pixel + 3) & ~3;
    return row <= INT32_MAX / height ? row : 0;
}

struct Decoding {
    int width = 0, height = 0;
    bool refused = false;
};

// Before the loader allocates anything: a picture no bitmap can hold is
// not decoded at all (a size of 0 stops the loaders).
void SizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* decoding = static_cast<Decoding*>(data);
    decoding->width = width;
    decoding->height = height;
    if (RowBytes(width, height, B_RGBA32) == 0) {
        decoding->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The whole file through a loader; null for a file that cannot be read, a
// picture too large, or one the decoder found damaged or cut short (which
// gdk_pixbuf_new_from_file would hand over half drawn).
GdkPixbuf* Decode(const char* name) {
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    Decoding decoding;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(SizePrepared), &decoding);
    bool ok = true;
    guchar chunk[65536];
    size_t got;
    while (ok && !decoding.refused && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        ok = gdk_pixbuf_loader_write(loader, chunk, got, nullptr);
    ok = ok && !std::ferror(file);
    std::fclose(file);
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok && !decoding.refused;
    GdkPixbuf* image = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image != nullptr)
        g_object_ref(image);
    g_object_unref(loader);
    return image;
}

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space)
    : bounds(bounds), space(space), bytesPerRow(0), bits(nullptr) {
    int32 height = bounds.IntegerHeight() + 1;
    int32 row = RowBytes(bounds.IntegerWidth() + 1, height, space);
    if (row == 0)
        return;
    bits = static_cast<uint8*>(std::calloc(size_t(height), size_t(row)));
    if (bits != nullptr)
        bytesPerRow = row;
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

BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster*) {
    if (name == nullptr)
        return nullptr;
    GdkPixbuf* image = Decode(name);
    if (image == nullptr)
        return nullptr;
    int width = gdk_pixbuf_get_width(image);
    int height = gdk_pixbuf_get_height(image);
    int channels = gdk_pixbuf_get_n_channels(image);
    int stride = gdk_pixbuf_get_rowstride(image);
    const guchar* pixels = gdk_pixbuf_read_pixels(image);
    // As the translators do: a picture with alpha keeps it.
    auto space = color_space(bitmapSpace.load());
    if (space == B_RGB32 && gdk_pixbuf_get_has_alpha(image))
        space = B_RGBA32;
    auto* bitmap =
        new (std::nothrow) BBitmap(BRect(0, 0, float(width - 1), float(height - 1)), space);
    if (bitmap == nullptr || bitmap->InitCheck() != B_OK ||
        gdk_pixbuf_get_bits_per_sample(image) != 8 || channels < 3) {
        delete bitmap;
        g_object_unref(image);
        return nullptr;
    }
    int32 pixel = BytesPerPixel(space);
    BScreen screen;
    auto* out = static_cast<uint8*>(bitmap->Bits());
    for (int y = 0; y < height; ++y) {
        const guchar* in = pixels + size_t(y) * size_t(stride);
        uint8* row = out + size_t(y) * size_t(bitmap->BytesPerRow());
        for (int x = 0; x < width; ++x, in += channels, row += pixel) {
            if (pixel == 1) {
                row[0] = screen.IndexForColor(in[0], in[1], in[2]);
                continue;
            }
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
            if (pixel == 4)
                row[3] = channels == 4 ? in[3] : 255;
        }
    }
    g_object_unref(image);
    return bitmap;
}

void bekits_set_bitmap_space(int32 space) {
    bitmapSpace = space == B_RGB24 || space == B_CMAP8 ? space : B_RGB32;
}
