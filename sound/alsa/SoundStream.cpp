// The sound stream: a thread that asks the fill callback for one block at a
// time, with the stream's lock held, and writes it to the playback device.
// Written against the call set of PcmDevice.h, so that every platform with
// such a device shares it.

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "NuvLib/SoundStream.h"
#include "core/Process.h"
#include "core/ThreadName.h"
#include "sound/alsa/PcmDevice.h"

namespace nuv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kBlockBytes = 4096;
constexpr int32_t kBytesPerSecond = 44100 * 4;
// Two fragments of 2048 bytes (11.6 ms each) at most in the device.
constexpr PcmParams kParams = {44100, 2, 2048, 1, 2};
// How far the stream may run ahead of the sound's playing time while the
// device does not hold it back: more than a device's queue takes at once.
constexpr Clock::duration kMostAhead = std::chrono::milliseconds(100);
// A lost device is looked for again at most this often.
constexpr Clock::duration kReopenEvery = std::chrono::seconds(2);

constexpr Clock::duration PlayingTime(int32_t bytes) {
    return std::chrono::microseconds(int64_t(bytes) * 1000000 / kBytesPerSecond);
}

// A write that took this long waited for the device.
constexpr Clock::duration kWaited = PlayingTime(kBlockBytes) / 4;

struct SoundStreamDevice {
    pthread_t thread;
    // Null while a lost device could not be opened again.
    PcmHandle* pcm;
    // Blocks in a row that the device did not take whole. The first is
    // reported in full; from the second on the device counts as lost, which
    // is said once, and it is opened afresh every kReopenEvery.
    int32_t lostBlocks;
    Clock::time_point nextReopen;
    // When what was written would have played, counted over the writes that
    // returned without waiting for the device.
    Clock::time_point playedBy;
};

SoundStreamDevice* DeviceOf(Nuv_SoundStream* stream) {
    return static_cast<SoundStreamDevice*>(stream->device);
}

// Diagnostics go out at once: the streaming thread's lines must not wait
// in a buffer behind the game's.
__attribute__((format(printf, 2, 0))) void SayList(FILE* to, const char* format, va_list args) {
    vfprintf(to, format, args);
    fflush(to);
}

__attribute__((format(printf, 2, 3))) void Say(FILE* to, const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayList(to, format, args);
    va_end(args);
}

void Progress(const char* line) {
    if (PcmGetPlatform().printsProgress)
        Say(stdout, "%s", line);
}

bool IsRunning(Nuv_SoundStream* stream) {
    return __atomic_load_n(&stream->running, __ATOMIC_RELAXED) != 0;
}

void SetRunning(Nuv_SoundStream* stream, bool running) {
    __atomic_store_n(&stream->running, running ? 1 : 0, __ATOMIC_RELAXED);
}

void Release(Nuv_SoundStream* stream) {
    Nuv_LockDelete(stream->lock);
    free(stream->device);
    free(stream);
}

// A failure line of write_audio, for the first failed block in a row only,
// so that a vanished device does not print a few lines per block for ever.
__attribute__((format(printf, 3, 4))) void Report(Nuv_SoundStream* stream, FILE* to,
                                                  const char* format, ...) {
    if (DeviceOf(stream)->lostBlocks > 0)
        return;
    va_list args;
    va_start(args, format);
    SayList(to, format, args);
    va_end(args);
}

// Writes one block; after an underrun, prepares the device again and sends
// the same block once more.
int32_t write_audio(Nuv_SoundStream* stream, const void* buffer, int32_t count) {
    PcmHandle* pcm = DeviceOf(stream)->pcm;
    int32_t written = PcmWrite(pcm, buffer, count);
    if (written >= count)
        return written;
    Report(stream, stdout, "snd_pcm_write failed: BytesToWrite (%d) != BytesWritten (%d)\n", count,
           written);
    PcmStatus status{};
    PcmGetStatus(pcm, &status);
    if (status.state != kPcmStateReady && status.state != kPcmStateUnderrun)
        return written;
    Report(stream, stdout, " underrun at position %u!!!\n", status.bytesProcessed);
    int err = PcmPrepare(pcm);
    if (err < 0) {
        Report(stream, stderr, "snd_pcm_plugin_prepare failed: %s\n", PcmStrError(err));
        return 0;
    }
    err = PcmSetup(pcm);
    if (err < 0) {
        Report(stream, stderr, "snd_pcm_plugin_setup failed: %s\n", PcmStrError(err));
        return 0;
    }
    return PcmWrite(pcm, buffer, count);
}

// The configuration of a newly opened device; null when it is taken,
// otherwise the failure line of the call that refused it, with *err its
// error. Prepare and status failures are said (when `say`) and let it go on.
const char* Configure(PcmHandle* pcm, bool say, int* err) {
    if ((*err = PcmInfo(pcm)) < 0)
        return "snd_pcm_plugin_info failed: %s\n";
    auto disablePlugins = PcmGetPlatform().disablePlugins;
    if (disablePlugins != nullptr && (*err = disablePlugins(pcm)) < 0)
        return "snd_plugin_set_disable failed: %s\n";
    if ((*err = PcmSetParams(pcm, kParams)) < 0)
        return "snd_pcm_plugin_params failed: %s\n";
    int failed = PcmPrepare(pcm);
    if (failed < 0 && say)
        Say(stderr, "snd_pcm_plugin_prepare failed: %s\n", PcmStrError(failed));
    if ((*err = PcmSetup(pcm)) < 0)
        return "snd_pcm_plugin_setup failed: %s\n";
    PcmStatus status{};
    failed = PcmGetStatus(pcm, &status);
    if (failed < 0 && say)
        Say(stderr, "snd_pcm_plugin_status failed: %s\n", PcmStrError(failed));
    return nullptr;
}

// A device that went away (a sound server restarted, a card plugged in
// again) is only seen again by opening it afresh. Quiet: the loss was said,
// and the return is said by the first block written.
void Reopen(SoundStreamDevice* device) {
    if (device->pcm != nullptr) {
        PcmClose(device->pcm);
        device->pcm = nullptr;
    }
    PcmHandle* pcm;
    if (PcmOpen(&pcm) < 0)
        return;
    int err;
    if (Configure(pcm, false, &err) != nullptr) {
        PcmClose(pcm);
        return;
    }
    device->pcm = pcm;
}

void Lost(Nuv_SoundStream* stream) {
    SoundStreamDevice* device = DeviceOf(stream);
    auto now = Clock::now();
    if (++device->lostBlocks == 2) {
        Say(stdout, "sound device lost: playing on in silence until it comes back\n");
        device->nextReopen = now + kReopenEvery;
    } else if (device->lostBlocks > 2 && now >= device->nextReopen) {
        Reopen(device);
        device->nextReopen = Clock::now() + kReopenEvery;
    }
}

void Recovered(Nuv_SoundStream* stream) {
    SoundStreamDevice* device = DeviceOf(stream);
    if (device->lostBlocks > 1)
        Say(stdout, "sound device back after %d lost blocks\n", device->lostBlocks);
    device->lostBlocks = 0;
}

// The device's blocking writes pace the thread. A write that comes back
// without waiting (a device that never blocks, such as the null device or
// a file, or one that is lost) adds its block's playing time to what is
// ahead, and the thread waits as soon as that exceeds kMostAhead: the fill
// callback is still asked at the playing rate, so that music and the
// effects' ends advance as if heard. A write that waited shows the device
// keeping time itself, and nothing is counted ahead from then on.
void Pace(SoundStreamDevice* device, Clock::time_point started, Clock::duration block) {
    auto now = Clock::now();
    if (now - started >= kWaited) {
        device->playedBy = now;
        return;
    }
    device->playedBy = std::max(device->playedBy, started) + block;
    if (device->playedBy - now > kMostAhead)
        std::this_thread::sleep_until(device->playedBy - kMostAhead);
}

void* qstreamer(void* arg) {
    auto* stream = static_cast<Nuv_SoundStream*>(arg);
    if (stream == nullptr)
        return nullptr;
    Nuv_NameThisThread("qstreamer");
    unsigned char buffer[kBlockBytes];
    while (IsRunning(stream)) {
        if (!Nuv_LockAcquire(stream->lock))
            continue;
        int32_t count = stream->fill(stream->user, buffer, kBlockBytes);
        Nuv_LockRelease(stream->lock);
        // A count outside the block would send bytes the callback never
        // wrote, or from past the buffer.
        if (count < 0)
            count = 0;
        if (count > kBlockBytes)
            count = kBlockBytes;
        SoundStreamDevice* device = DeviceOf(stream);
        auto started = Clock::now();
        if (device->pcm != nullptr && write_audio(stream, buffer, count) >= count)
            Recovered(stream);
        else
            Lost(stream);
        Pace(device, started, PlayingTime(count));
    }
    Progress("In Streamer!\n");
    return nullptr;
}

// A refused configuration call: the Linux library cannot play without the
// device and ends the process; elsewhere creation gives up. Like the
// library's other fatal paths it runs no exit handlers: other threads of the
// game (the X input thread) may still be using what they would tear down.
void SetupFailed(Nuv_SoundStream* stream, const char* format, int err) {
    Say(stderr, format, PcmStrError(err));
    if (PcmGetPlatform().setupFailureEndsProcess)
        Nuv_ExitProcess(1);
    PcmClose(DeviceOf(stream)->pcm);
    Release(stream);
}

} // namespace
} // namespace nuv

using namespace nuv;

Nuv_SoundStream* Nuv_SoundStreamCreate(int32_t, int32_t, int32_t, Nuv_SoundStreamFillFunc fill,
                                       void* user) {
    Progress("Nuv_SoundStreamCreate\n");
    // The stream's thread would call it for every block.
    if (fill == nullptr) {
        Say(stdout, "Nuv_SoundStreamCreate: no fill function\n");
        return nullptr;
    }
    auto* device = static_cast<SoundStreamDevice*>(calloc(1, sizeof(SoundStreamDevice)));
    auto* stream = static_cast<Nuv_SoundStream*>(calloc(1, sizeof(Nuv_SoundStream)));
    Nuv_Lock* lock = Nuv_LockCreate();
    if (device == nullptr || stream == nullptr || lock == nullptr) {
        Nuv_LockDelete(lock);
        free(device);
        free(stream);
        return nullptr;
    }
    stream->device = device;
    stream->fill = fill;
    stream->user = user;
    stream->lock = lock;
    Nuv_LockRelease(lock); // a new lock is held; the stream's starts out free

    // Whatever the caller asked for, the device plays 44100 Hz signed
    // 16-bit stereo.
    int err = PcmOpen(&device->pcm);
    if (err < 0) {
        Say(stdout, "snd_pcm_open failed: %s \n", PcmStrError(err));
        Release(stream);
        return nullptr;
    }
    if (const char* refused = Configure(device->pcm, true, &err)) {
        SetupFailed(stream, refused, err);
        return nullptr;
    }
    Progress("successfull opened!\n");

    // Set before the thread starts, not by the thread: a Delete that comes
    // before the thread first runs must still find the flag it clears.
    SetRunning(stream, true);
    int rc = pthread_create(&device->thread, nullptr, qstreamer, stream);
    // A stream without its thread would never play: the caller must hear
    // that it has none.
    if (rc != 0) {
        Say(stderr, "pthread_create failed: %s\n", strerror(rc));
        PcmClose(device->pcm);
        Release(stream);
        return nullptr;
    }
    return stream;
}

// Releases the stream record, its device context and its lock.
void Nuv_SoundStreamDelete(Nuv_SoundStream* stream) {
    if (stream == nullptr)
        return;
    Progress("stopping stremaer\n");
    SoundStreamDevice* device = DeviceOf(stream);
    Progress("set running\n");
    SetRunning(stream, false);
    Progress("waiting on thread\n");
    pthread_join(device->thread, nullptr);
    Progress("done thread!\n");
    // A lost device that could not be opened again has nothing to close.
    if (device->pcm != nullptr) {
        int err = PcmFlush(device->pcm);
        if (err < 0)
            Say(stderr, "snd_pcm_plugin_playback_drain failed: %s\n", PcmStrError(err));
        err = PcmClose(device->pcm);
        if (err != 0)
            Say(stdout, "snd_pcm_close failed: %s\n", PcmStrError(err));
        device->pcm = nullptr;
    }
    Release(stream);
}
