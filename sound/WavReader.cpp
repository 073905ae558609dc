// Readers of the canonical 44-byte WAV header: "RIFF", length, "WAVE", a
// 16-byte format block, then "data", length and the samples. Anything else
// between the format block and the data (a longer format block, a fact or
// list block) leaves no "data" at offset 36 and is rejected.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "NuvLib/SoundStream.h"
#include "sound/LittleEndian.h"

namespace {

constexpr size_t kHeaderBytes = 44;
// The stream reader allocates at most this much ahead of what it has read.
constexpr size_t kReadStep = 64 * 1024;

bool Is(const unsigned char* p, const char id[4]) {
    return memcmp(p, id, 4) == 0;
}

bool IsRiffWave(const unsigned char* header) {
    return Is(header, "RIFF") && Is(header + 8, "WAVE");
}

Nuv_SoundBuffer* NewBuffer(const unsigned char* header) {
    auto* buffer = static_cast<Nuv_SoundBuffer*>(calloc(1, sizeof(Nuv_SoundBuffer)));
    if (buffer == nullptr)
        return nullptr;
    // Channels and bits are signed 16-bit fields.
    buffer->rate = Nuv_ReadLE32(header + 24);
    buffer->channels = static_cast<int16_t>(Nuv_ReadLE16(header + 22));
    buffer->bits = static_cast<int16_t>(Nuv_ReadLE16(header + 34));
    return buffer;
}

// Reads up to `wanted` bytes into a new block, growing it as the bytes
// arrive, so that a data length larger than the file costs no memory the
// file does not fill. Null only when memory runs out.
unsigned char* ReadUpTo(FILE* file, size_t wanted, size_t* got) {
    size_t capacity = wanted < kReadStep ? wanted : kReadStep;
    auto* block = static_cast<unsigned char*>(malloc(capacity > 0 ? capacity : 1));
    size_t n = 0;
    while (block != nullptr) {
        n += fread(block + n, 1, capacity - n, file);
        if (n < capacity || capacity == wanted)
            break;
        capacity = wanted - capacity < capacity ? wanted : 2 * capacity;
        auto* grown = static_cast<unsigned char*>(realloc(block, capacity));
        if (grown == nullptr)
            free(block);
        block = grown;
    }
    *got = n;
    return block;
}

// 8-bit samples are unsigned; (b - 128) * 256 centres them on zero.
void* WidenTo16(const unsigned char* samples, size_t count) {
    auto* wide = static_cast<unsigned char*>(malloc(count > 0 ? 2 * count : 1));
    if (wide == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i) {
        auto value = static_cast<uint16_t>((samples[i] - 128) * 256);
        wide[2 * i] = value & 0xFF;
        wide[2 * i + 1] = value >> 8;
    }
    return wide;
}

} // namespace

Nuv_SoundBuffer* Nuv_SoundWAVLoadFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    Nuv_SoundBuffer* buffer = Nuv_SoundWAVLoadFP(file);
    fclose(file);
    return buffer;
}

Nuv_SoundBuffer* Nuv_SoundWAVLoadFP(FILE* file) {
    unsigned char header[kHeaderBytes];
    if (fread(header, 1, 12, file) != 12 || !IsRiffWave(header))
        return nullptr;
    if (fread(header + 12, 1, kHeaderBytes - 12, file) != kHeaderBytes - 12 ||
        !Is(header + 36, "data"))
        return nullptr;
    Nuv_SoundBuffer* buffer = NewBuffer(header);
    if (buffer == nullptr)
        return nullptr;

    // A file shorter than its data length gives the samples it holds, and
    // `size` counts only those: no byte the file did not supply is handed
    // out. The read is also held to what `size` can count once widened.
    const bool widen = buffer->bits == 8;
    const size_t limit = widen ? INT32_MAX / 2 : INT32_MAX;
    const size_t length = Nuv_ReadLE32(header + 40);
    size_t got;
    unsigned char* samples = ReadUpTo(file, length < limit ? length : limit, &got);
    if (samples == nullptr) {
        Nuv_SoundBufferDelete(buffer);
        return nullptr;
    }
    buffer->data = samples;
    buffer->size = static_cast<int32_t>(got);
    if (widen) {
        buffer->data = WidenTo16(samples, got);
        free(samples);
        if (buffer->data == nullptr) {
            Nuv_SoundBufferDelete(buffer);
            return nullptr;
        }
        buffer->bits = 16;
        buffer->size = static_cast<int32_t>(2 * got);
    }
    return buffer;
}

// The image is a complete WAV file, as the caller guarantees: the data
// length in its header is what the image holds after the header.
Nuv_SoundBuffer* Nuv_SoundWAVLoadPtr(const void* image) {
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (bytes == nullptr || !IsRiffWave(bytes) || !Is(bytes + 36, "data"))
        return nullptr;
    const uint32_t size = Nuv_ReadLE32(bytes + 40);
    // The record counts bytes in a signed 32-bit size.
    if (size > INT32_MAX)
        return nullptr;
    Nuv_SoundBuffer* buffer = NewBuffer(bytes);
    if (buffer == nullptr)
        return nullptr;
    buffer->data = malloc(size > 0 ? size : 1);
    if (buffer->data == nullptr) {
        Nuv_SoundBufferDelete(buffer);
        return nullptr;
    }
    memcpy(buffer->data, bytes + kHeaderBytes, size);
    buffer->size = static_cast<int32_t>(size);
    return buffer;
}
