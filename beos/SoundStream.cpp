// The sound stream on the platform's streaming game sound: no thread of
// our own, the platform's audio thread calls SShook for every buffer.

#include <StreamingGameSound.h>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "NuvLib/SoundStream.h"

namespace {

// 5880 frames of 44100 Hz signed 16-bit little-endian stereo: 23520 bytes,
// about 133 ms, each; two of them.
constexpr size_t kBufferFrames = 5880;
constexpr size_t kBufferCount = 2;

void SShook(void* cookie, void* buffer, size_t byteCount, BStreamingGameSound*) {
    auto* stream = static_cast<Nuv_SoundStream*>(cookie);
    if (stream == nullptr || !Nuv_LockAcquire(stream->lock))
        return;
    if (stream->running)
        stream->fill(stream->user, buffer, int32_t(byteCount));
    Nuv_LockRelease(stream->lock);
}

} // namespace

// rate, bits and channels are not used: the stream always plays the
// engine's 44100 Hz 16-bit stereo.
Nuv_SoundStream* Nuv_SoundStreamCreate(int32_t, int32_t, int32_t, Nuv_SoundStreamFillFunc fill,
                                       void* user) {
    // The audio thread would call it for every buffer.
    if (fill == nullptr) {
        std::printf("Couldn't start sound streamer\n");
        return nullptr;
    }
    auto* stream = static_cast<Nuv_SoundStream*>(std::calloc(1, sizeof(Nuv_SoundStream)));
    if (stream == nullptr)
        return nullptr;
    stream->fill = fill;
    stream->user = user;
    stream->running = 1;
    // Without its lock the stream could never be filled.
    stream->lock = Nuv_LockCreate();
    if (stream->lock == nullptr) {
        std::printf("Couldn't start sound streamer\n");
        std::free(stream);
        return nullptr;
    }
    Nuv_LockRelease(stream->lock);
    gs_audio_format format = {44100.0f, 2, gs_audio_format::B_GS_S16,
                              gs_audio_format::B_GS_LITTLE_ENDIAN, 0};
    auto* sound =
        new (std::nothrow) BStreamingGameSound(kBufferFrames, &format, kBufferCount, nullptr);
    stream->device = sound;
    if (sound != nullptr) {
        sound->SetStreamHook(SShook, stream);
        sound->SetGain(1.0f, 0);
        if (sound->StartPlaying() == B_OK)
            return stream;
    }
    std::printf("Couldn't start sound streamer\n");
    delete sound;
    Nuv_LockDelete(stream->lock);
    std::free(stream);
    return nullptr;
}

void Nuv_SoundStreamDelete(Nuv_SoundStream* stream) {
    if (stream == nullptr)
        return;
    // Under the lock, so that a hook call running now sees it.
    Nuv_LockAcquire(stream->lock);
    stream->running = 0;
    Nuv_LockRelease(stream->lock);
    if (auto* sound = static_cast<BStreamingGameSound*>(stream->device)) {
        sound->StopPlaying();
        delete sound;
    }
    Nuv_LockDelete(stream->lock);
    std::free(stream);
}
