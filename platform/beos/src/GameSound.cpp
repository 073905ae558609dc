// Game Kit: the streaming game sound. Its audio thread fills one buffer at
// a time through the hook and plays it on the simulated sound card
// (platform/soundcard): ALSA's default device, or a WAV file in its place,
// in real time either way.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>

#include "BeKitsControl.h"
#include "Layer.h"
#include "platform/soundcard/SoundCard.h"
#include "StreamingGameSound.h"

namespace {

std::mutex captureMutex;
std::string capturePath;
bool captureRead = false;

// Where the sound goes instead of a device, into out; false for the
// device (or without memory to tell).
bool CapturePath(std::string* out) {
    std::lock_guard<std::mutex> hold(captureMutex);
    return bekits::NoThrow(false, [&] {
        if (!captureRead) {
            const char* path = std::getenv("BEKITS_SOUND_CAPTURE");
            capturePath = path != nullptr ? path : "";
            captureRead = true;
        }
        *out = capturePath;
        return !out->empty();
    });
}

} // namespace

// The audio thread and what it plays on: the simulated sound card, on
// ALSA's default device or, with a capture, on none.
struct BStreamingGameSound::Player {
    nuv_soundcard::SoundCard card;
    nuv_soundcard::WavCapture capture;
    bool capturing = false;
    int16* buffer = nullptr; // one buffer of frames
    size_t samples = 0;
    pthread_t thread;
    std::atomic<bool> stop{false};
    BStreamingGameSound* sound;

    ~Player() { std::free(buffer); }

    static void* Run(void* player) {
        pthread_setname_np(pthread_self(), "game sound");
        static_cast<Player*>(player)->Play();
        return nullptr;
    }

    void Play() {
        const int32 bytes = int32(samples * 2);
        while (!stop.load()) {
            std::memset(buffer, 0, size_t(bytes));
            sound->FillBuffer(buffer, size_t(bytes));
            float gain = sound->Gain();
            if (gain != 1.0f)
                for (size_t i = 0; i < samples; ++i)
                    buffer[i] = int16(float(buffer[i]) * gain);
            // A device that goes away leaves the hook called at the same
            // pace, and is heard again once it comes back.
            card.Play(buffer, bytes, capturing ? &capture : nullptr);
        }
    }
};

void* BGameSound::operator new(size_t size) {
    void* memory = std::malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* BGameSound::operator new(size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size);
}

void BGameSound::operator delete(void* memory, size_t) {
    std::free(memory);
}

BGameSound::BGameSound(BGameSoundDevice*) : format(), gainBits(0), initError(B_OK) {
    SetGain(1.0f);
}

BGameSound::~BGameSound() {}

status_t BGameSound::InitCheck() const {
    return initError;
}

void BGameSound::SetInitError(status_t error) {
    initError = error;
}

const gs_audio_format& BGameSound::Format() const {
    return format;
}

status_t BGameSound::SetGain(float gain, bigtime_t) {
    if (gain < 0.0f || gain > 1.0f)
        return B_BAD_VALUE;
    int32 bits;
    std::memcpy(&bits, &gain, sizeof bits);
    __atomic_store_n(&gainBits, bits, __ATOMIC_RELAXED);
    return B_OK;
}

float BGameSound::Gain() const {
    int32 bits = __atomic_load_n(&gainBits, __ATOMIC_RELAXED);
    float gain;
    std::memcpy(&gain, &bits, sizeof gain);
    return gain;
}

status_t BGameSound::StartPlaying() {
    return B_ERROR;
}

bool BGameSound::IsPlaying() {
    return false;
}

status_t BGameSound::StopPlaying() {
    return B_ERROR;
}

BStreamingGameSound::BStreamingGameSound(size_t bufferFrameCount, const gs_audio_format* format,
                                         size_t bufferCount, BGameSoundDevice* device)
    : BGameSound(device), player(nullptr), bufferFrames(bufferFrameCount), bufferCount(bufferCount),
      hook(nullptr), cookie(nullptr) {
    if (format == nullptr || format->format != gs_audio_format::B_GS_S16 ||
        format->byte_order != gs_audio_format::B_GS_LITTLE_ENDIAN || format->channel_count < 1 ||
        format->channel_count > 2 || format->frame_rate < 1.0f || bufferFrameCount == 0 ||
        bufferCount == 0) {
        SetInitError(B_BAD_VALUE);
        return;
    }
    this->format = *format;
}

BStreamingGameSound::~BStreamingGameSound() {
    StopPlaying();
}

status_t BStreamingGameSound::SetStreamHook(hook_func hook, void* cookie) {
    if (player != nullptr)
        return B_NOT_ALLOWED;
    this->hook = hook;
    this->cookie = cookie;
    return B_OK;
}

void BStreamingGameSound::FillBuffer(void* buffer, size_t byteCount) {
    if (hook != nullptr)
        hook(cookie, buffer, byteCount, this);
}

status_t BStreamingGameSound::StartPlaying() {
    if (InitCheck() != B_OK)
        return InitCheck();
    if (player != nullptr)
        return B_OK;
    auto* started = new (std::nothrow) Player;
    if (started == nullptr)
        return B_NO_MEMORY;
    started->sound = this;
    started->samples = bufferFrames * format.channel_count;
    started->buffer = static_cast<int16*>(std::calloc(started->samples, 2));
    if (started->buffer == nullptr) {
        delete started;
        return B_NO_MEMORY;
    }
    std::string capture;
    started->capturing = CapturePath(&capture);
    const int32 rate = int32(format.frame_rate), channels = int32(format.channel_count);
    const int32 bufferBytes = int32(bufferFrames) * channels * 2;
    if ((started->capturing && !started->capture.Start(capture.c_str(), rate, channels)) ||
        started->card.Open(!started->capturing) < 0 ||
        started->card.SetParams({rate, channels, bufferBytes, 1, int32(bufferCount)}) < 0 ||
        started->card.Prepare() < 0) {
        delete started;
        return B_DEVICE_NOT_FOUND;
    }
    if (pthread_create(&started->thread, nullptr, Player::Run, started) != 0) {
        delete started;
        return B_NO_MORE_THREADS;
    }
    player = started;
    return B_OK;
}

bool BStreamingGameSound::IsPlaying() {
    return player != nullptr;
}

status_t BStreamingGameSound::StopPlaying() {
    if (player == nullptr)
        return B_ERROR;
    player->stop = true;
    // From the hook itself the thread cannot be waited for: it ends after
    // this buffer, and a later call from elsewhere releases it.
    if (pthread_equal(player->thread, pthread_self()))
        return B_OK;
    pthread_join(player->thread, nullptr);
    delete player;
    player = nullptr;
    return B_OK;
}

void bekits_set_sound_capture(const char* hostWavPath) {
    std::lock_guard<std::mutex> hold(captureMutex);
    captureRead = bekits::NoThrow(false, [&] {
        capturePath = hostWavPath != nullptr ? hostWavPath : "";
        return true;
    });
}
