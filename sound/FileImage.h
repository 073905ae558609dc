#ifndef NUV_SOUND_FILEIMAGE_H
#define NUV_SOUND_FILEIMAGE_H

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

// Reads a whole file ("rb", size from seeking to its end) into image; false
// when it cannot be opened, sized, held or read.
inline bool ReadFileImage(const char* path, std::vector<uint8_t>& image) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    bool ok = false;
    long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size >= 0 && size <= INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
        try {
            image.resize(size_t(size));
            ok = std::fread(image.data(), 1, image.size(), file) == image.size();
        } catch (const std::bad_alloc&) {
        }
    }
    std::fclose(file);
    return ok;
}

#endif
