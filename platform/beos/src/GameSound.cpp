// Game Kit: the streaming game sound. Its audio thread fills one buffer at
// a time through the hook and plays it on ALSA's default device, whose
// blocking writes keep it in real time, or writes it to a WAV file at the
// pace a device would take it.

#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "BeKitsControl.h"
#include "StreamingGameSound.h"

namespace {

std::mutex captureMutex;
std::string capturePath;
bool captureRead = false;

std::string CapturePath() {
    std::lock_guard<std::mutex> hold(captureMutex);
    if (!captureRead) {
        captureRead = true;
        const char* path = std::getenv("BEKITS_SOUND_CAPTURE");
        capturePath = path != nullptr ? path : "";
    }
    return capturePath;
}

class Output {
  public:
    virtual ~Output() {}
    virtual bool Write(const void* data, size_t frames) = 0;
};

class AlsaOutput : public Output {
  public:
    explicit AlsaOutput(snd_pcm_t* pcm, size_t frameBytes) : pcm(pcm), frameBytes(frameBytes) {}
    ~AlsaOutput() override {
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }
    static Output* Open(const gs_audio_format& format, size_t bufferFrames, size_t bufferCount) {
        snd_pcm_t* pcm;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return nullptr;
        unsigned latency = unsigned(double(bufferFrames * bufferCount) * 1e6 / format.frame_rate);
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               format.channel_count, unsigned(format.frame_rate), 1, latency) < 0) {
            snd_pcm_close(pcm);
            return nullptr;
        }
        return new AlsaOutput(pcm, format.channel_count * 2);
    }
    bool Write(const void* data, size_t frames) override {
        auto* bytes = static_cast<const uint8*>(data);
        while (frames > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, bytes, frames);
            if (written < 0) {
                // An underrun or a suspend: recover once, else give up.
                if (snd_pcm_recover(pcm, int(written), 1) < 0)
                    return false;
                continue;
            }
            bytes += size_t(written) * frameBytes;
            frames -= size_t(written);
        }
        return true;
    }

  private:
    snd_pcm_t* pcm;
    size_t frameBytes;
};

void PutLE(uint8* at, uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8(value >> (8 * i));
}

// A canonical WAV file whose header is brought up to date after every
// buffer, so that it can be read while the sound plays.
class WavOutput : public Output {
  public:
    WavOutput(FILE* file, const gs_audio_format& format)
        : file(file), rate(uint32(format.frame_rate)), channels(format.channel_count),
          frameBytes(format.channel_count * 2) {
        clock_gettime(CLOCK_MONOTONIC, &next);
        WriteHeader();
    }
    ~WavOutput() override { std::fclose(file); }
    static Output* Open(const std::string& path, const gs_audio_format& format) {
        FILE* file = std::fopen(path.c_str(), "wb");
        return file != nullptr ? new WavOutput(file, format) : nullptr;
    }
    bool Write(const void* data, size_t frames) override {
        // Written when a device would have taken it: after the time the
        // previous buffer plays.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        long long nanos = (long long)(frames)*1000000000LL / rate;
        next.tv_nsec += long(nanos % 1000000000LL);
        next.tv_sec += time_t(nanos / 1000000000LL) + next.tv_nsec / 1000000000L;
        next.tv_nsec %= 1000000000L;
        std::fseek(file, 0, SEEK_END);
        if (std::fwrite(data, frameBytes, frames, file) != frames)
            return false;
        dataBytes += uint32(frames * frameBytes);
        WriteHeader();
        return std::fflush(file) == 0;
    }

  private:
    void WriteHeader() {
        uint8 header[44];
        std::memcpy(header, "RIFF", 4);
        PutLE(header + 4, 36 + dataBytes, 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        PutLE(header + 16, 16, 4);
        PutLE(header + 20, 1, 2);
        PutLE(header + 22, channels, 2);
        PutLE(header + 24, rate, 4);
        PutLE(header + 28, rate * uint32(frameBytes), 4);
        PutLE(header + 32, uint32(frameBytes), 2);
        PutLE(header + 34, 16, 2);
        std::memcpy(header + 36, "data", 4);
        PutLE(header + 40, dataBytes, 4);
        std::fseek(file, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof header, file);
    }

    FILE* file;
    uint32 rate;
    uint32 channels;
    size_t frameBytes;
    uint32 dataBytes = 0;
    timespec next;
};

} // namespace

struct BStreamingGameSound::Player {
    std::unique_ptr<Output> output;
    std::vector<int16> buffer; // one buffer of frames
    std::thread thread;
    std::atomic<bool> stop{false};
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
    std::string capture = CapturePath();
    Output* output = capture.empty() ? AlsaOutput::Open(format, bufferFrames, bufferCount)
                                     : WavOutput::Open(capture, format);
    if (output == nullptr)
        return B_DEVICE_NOT_FOUND;
    auto* started = new (std::nothrow) Player;
    if (started == nullptr) {
        delete output;
        return B_NO_MEMORY;
    }
    started->output.reset(output);
    size_t frameBytes = format.channel_count * 2;
    // No exception leaves the kit: a thread that cannot start is a failure
    // to play.
    try {
        started->buffer.resize(bufferFrames * frameBytes / 2);
        started->thread = std::thread([this, started] {
            pthread_setname_np(pthread_self(), "game sound");
            std::vector<int16>& buffer = started->buffer;
            while (!started->stop.load()) {
                std::fill(buffer.begin(), buffer.end(), int16(0));
                FillBuffer(buffer.data(), buffer.size() * 2);
                float gain = Gain();
                if (gain != 1.0f)
                    for (int16& sample : buffer)
                        sample = int16(float(sample) * gain);
                if (!started->output->Write(buffer.data(), bufferFrames))
                    break;
            }
        });
    } catch (const std::exception&) {
        delete started;
        return B_NO_MEMORY;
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
    if (player->thread.get_id() == std::this_thread::get_id())
        return B_OK;
    player->thread.join();
    delete player;
    player = nullptr;
    return B_OK;
}

void bekits_set_sound_capture(const char* hostWavPath) {
    std::lock_guard<std::mutex> hold(captureMutex);
    captureRead = true;
    capturePath = hostWavPath != nullptr ? hostWavPath : "";
}
