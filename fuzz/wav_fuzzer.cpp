// The WAV readers on arbitrary bytes: whatever the header claims, they must
// read only the bytes they are given and hand out no byte they did not read.

#include <stdint.h>
#include <stdio.h>

#include "NuvLib/SoundStream.h"

namespace {

// Reads every byte of the buffer, so that a block shorter than `size`, or
// bytes never written, show under the sanitizers.
unsigned Touch(const Nuv_SoundBuffer* buffer) {
    unsigned sum = 0;
    for (int32_t i = 0; i < buffer->size; ++i)
        sum += static_cast<const unsigned char*>(buffer->data)[i];
    return sum;
}

// The memory reader is only ever handed a complete image: one whose data
// length fits in what follows the 44-byte header.
bool IsComplete(const uint8_t* data, size_t size) {
    if (size < 44)
        return false;
    uint32_t length = data[40] | data[41] << 8 | data[42] << 16 | uint32_t(data[43]) << 24;
    return length <= size - 44;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > INT32_MAX)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr)
        return 0;
    Nuv_SoundBuffer* streamed = Nuv_SoundWAVLoadFP(file);
    fclose(file);
    if (streamed != nullptr && streamed->size > 2 * (static_cast<int64_t>(size) - 44))
        __builtin_trap();
    Nuv_SoundBuffer* mapped = IsComplete(data, size) ? Nuv_SoundWAVLoadPtr(data) : nullptr;
    if (mapped != nullptr) {
        // The memory reader keeps 8-bit samples, the stream reader widens them.
        int32_t widening = mapped->bits == 8 ? 2 : 1;
        if (streamed == nullptr || streamed->size != widening * mapped->size)
            __builtin_trap();
    }
    volatile unsigned sink = (streamed ? Touch(streamed) : 0) + (mapped ? Touch(mapped) : 0);
    (void)sink;
    Nuv_SoundBufferDelete(streamed);
    Nuv_SoundBufferDelete(mapped);
    return 0;
}
