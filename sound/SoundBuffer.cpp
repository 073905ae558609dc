#include <stdlib.h>
#include <string.h>

#include "NuvLib/SoundStream.h"

Nuv_SoundBuffer* Nuv_SoundBufferCreate(const void* samples, int32_t size, int32_t rate,
                                       int32_t channels, int32_t bits) {
    // A negative size cannot be allocated: treated like an allocation failure.
    if (size < 0)
        return nullptr;
    auto* buffer = static_cast<Nuv_SoundBuffer*>(calloc(1, sizeof(Nuv_SoundBuffer)));
    if (buffer == nullptr)
        return nullptr;
    // At least one byte, so that a buffer of size 0 still has its own block.
    buffer->data = malloc(size > 0 ? size : 1);
    if (buffer->data == nullptr) {
        free(buffer);
        return nullptr;
    }
    if (size > 0)
        memcpy(buffer->data, samples, size);
    buffer->rate = static_cast<uint32_t>(rate);
    buffer->channels = channels;
    buffer->bits = bits;
    buffer->size = size;
    return buffer;
}

void Nuv_SoundBufferDelete(Nuv_SoundBuffer* buffer) {
    if (buffer == nullptr)
        return;
    free(buffer->data);
    free(buffer);
}
