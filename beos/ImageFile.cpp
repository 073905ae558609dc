#include <Bitmap.h>
#include <OS.h>
#include <TranslationUtils.h>
#include <cstdint>
#include <memory>

#include "NuvLib/Core.h"

namespace {

std::unique_ptr<BBitmap> Decode(const char* file) {
    return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(file));
}

int32 Width(const BBitmap& bitmap) {
    return int32(bitmap.Bounds().right - bitmap.Bounds().left) + 1;
}

int32 Height(const BBitmap& bitmap) {
    return int32(bitmap.Bounds().bottom - bitmap.Bounds().top) + 1;
}

} // namespace

int Nuv_ImageFileGetInfo(const char* file, int* width, int* height) {
    std::unique_ptr<BBitmap> bitmap = Decode(file);
    if (bitmap == nullptr)
        return -1;
    *width = Width(*bitmap);
    *height = Height(*bitmap);
    return 0;
}

// Reads width x height decoded pixels of 4 bytes (blue, green, red, and
// unused or alpha) and writes them as red, green, blue. Sizes beyond the
// image's, or a bitmap of another pixel size, are refused: they would read
// past it.
int Nuv_ImageFileLoad(const char* file, uint8_t* buffer, int width, int height, int depth) {
    std::unique_ptr<BBitmap> bitmap = Decode(file);
    if (bitmap == nullptr)
        return -1;
    if (depth != 24)
        Nuv_Debugger("depth is not 24!");
    const color_space space = bitmap->ColorSpace();
    const int32 rowBytes = bitmap->BytesPerRow();
    if ((space != B_RGB32 && space != B_RGBA32) || rowBytes <= 0 || width < 0 || height < 0 ||
        width > Width(*bitmap) || height > Height(*bitmap) || rowBytes < width * 4 ||
        bitmap->BitsLength() / rowBytes < height)
        return -1;
    const auto* row = static_cast<const uint8_t*>(bitmap->Bits());
    for (int y = 0; y < height; ++y, row += rowBytes) {
        const uint8_t* pixel = row;
        for (int x = 0; x < width; ++x, pixel += 4, buffer += 3) {
            buffer[0] = pixel[2];
            buffer[1] = pixel[1];
            buffer[2] = pixel[0];
        }
    }
    return 0;
}
