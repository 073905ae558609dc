#ifndef NUV_PLATFORM_SOUNDCARD_SOUNDCARD_H
#define NUV_PLATFORM_SOUNDCARD_SOUNDCARD_H

// The simulated sound card the stand-in platform layers play through (the
// BeOS kits' streaming game sound, the Photon layer's QSA calls): ALSA's
// default device through the project's alsa-lib call set, or no device at
// all when a WAV capture takes the sound in its place. Either way writes
// keep real time: a device that takes bytes faster than they play (ALSA's
// null or file device), or none, is paced by the clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "sound/alsa/PcmDevice.h"

namespace nuv_soundcard {

// A WAV file of 16-bit samples whose header is brought up to date after
// every append, so that it is whole at any time. Safe to share between
// threads.
class WavCapture {
  public:
    WavCapture() = default;
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;
    ~WavCapture();
    // Starts the file anew at path (a host path); false when it cannot be
    // written.
    bool Start(const char* path, int32_t rate, int32_t channels);
    void Stop();
    bool Active();
    // False when the file took less than count bytes.
    bool Append(const void* bytes, size_t count);

  private:
    void WriteHeaderLocked();

    std::mutex mutex;
    FILE* file = nullptr;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t dataBytes = 0;
};

class SoundCard {
  public:
    SoundCard() = default;
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;
    ~SoundCard();

    // With device, opens ALSA's default device (blocking); results follow
    // the call set's: negative is an error code.
    int Open(bool device);
    // The device for the calls only it answers (info, setup, status,
    // flush); null without one.
    nuv::PcmHandle* Device() const { return alsa; }
    // The device's parameters; the clock lets the writer run the queue
    // (fragment size x fragments) ahead of real time.
    int SetParams(const nuv::PcmParams& params);
    // The device prepared again; the clock starts with the next write.
    int Prepare();
    // Plays bytes: the count the device took, or its error code. Also
    // appends what was taken to capture when one is given, then holds the
    // caller back while it is more than the queue ahead of real time.
    int32_t Write(const void* bytes, int32_t count, WavCapture* capture);
    // Plays bytes for a writer that is never told of the device, as a sound
    // server's clients are not: an underrun prepares the device and writes
    // once more; a device that still fails counts as gone, and what comes
    // meanwhile is dropped at real time's pace while the device (or the
    // capture) is tried afresh every two seconds.
    void Play(const void* bytes, int32_t count, WavCapture* capture);
    // Releases the device; the card can be opened again.
    int Close();

  private:
    // Holds the writer back once it is more than the queue ahead of real
    // time, counting bytes as played.
    void KeepTime(int64_t bytes);
    // The device opened and set up again as before; true at once without
    // one.
    bool Reopen();

    nuv::PcmHandle* alsa = nullptr;
    bool device = false;
    nuv::PcmParams params{};
    bool gone = false;
    std::chrono::steady_clock::time_point nextTry;
    int64_t bytesPerSecond = 0;
    int64_t queueBytes = 0;
    bool clockRunning = false;
    std::chrono::steady_clock::time_point clockStart;
    int64_t bytesSinceStart = 0;
};

} // namespace nuv_soundcard

#endif
