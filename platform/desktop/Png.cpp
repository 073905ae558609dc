// Screen shots through libpng.

#include "platform/desktop/Desktop.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace nuv_desktop {
namespace {

struct File {
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (f)
            std::fclose(f);
    }
    FILE* f;
};

} // namespace

bool WritePng(const std::string& path) {
    int32_t width, height;
    std::vector<uint32_t> pixels = ReadScreen(&width, &height);
    if (pixels.empty())
        return false;
    std::vector<png_byte> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = png_byte(pixels[i] >> 16);
        rgb[3 * i + 1] = png_byte(pixels[i] >> 8);
        rgb[3 * i + 2] = png_byte(pixels[i]);
    }
    File file(path, "wb");
    if (!file.f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)] = rgb.data() + size_t(y) * size_t(width) * 3;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPng(const std::string& path, int32_t* width, int32_t* height,
             std::vector<uint32_t>* pixels) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA; // as native 32-bit words on a little-endian machine
    std::vector<uint32_t> out(size_t(image.width) * size_t(image.height));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    for (uint32_t& p : out)
        p &= 0xFFFFFFu;
    *width = int32_t(image.width);
    *height = int32_t(image.height);
    *pixels = std::move(out);
    return true;
}

} // namespace nuv_desktop
