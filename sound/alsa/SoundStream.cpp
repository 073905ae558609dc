// The sound stream: a thread that asks the fill callback for one block at a
// time, with the stream's lock held, and writes it to the playback device.
// Written against the call set of PcmDevice.h, so that every platform with
// such a device shares it.

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "NuvLib/SoundStream.h"
#include "core/Process.h"
#include "core/ThreadName.h"
#include "sound/alsa/PcmDevice.h"

namespace nuv {
namespace {

constexpr int32_t kBlockBytes = 4096;
constexpr int32_t kBytesPerSecond = 44100 * 4;

struct SoundStreamDevice {
    pthread_t thread;
    PcmHandle* pcm;
    PcmParams params;
    PcmStatus status;
    // Blocks in a row that the device did not take whole. The first is
    // reported in full; from the second on the device counts as lost, which
    // is said once.
    int32_t lostBlocks;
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

void Lost(Nuv_SoundStream* stream) {
    if (++DeviceOf(stream)->lostBlocks == 2)
        Say(stdout, "sound device lost: playing on in silence until it comes back\n");
}

void Recovered(Nuv_SoundStream* stream) {
    SoundStreamDevice* device = DeviceOf(stream);
    if (device->lostBlocks > 1)
        Say(stdout, "sound device back after %d lost blocks\n", device->lostBlocks);
    device->lostBlocks = 0;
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
        auto started = std::chrono::steady_clock::now();
        if (write_audio(stream, buffer, count) >= count) {
            Recovered(stream);
        } else {
            Lost(stream);
            // Only the device's blocking writes pace the thread: without
            // them, keep the block's playing time so that the music and the
            // effects' ends advance as if heard.
            std::this_thread::sleep_until(
                started + std::chrono::microseconds(int64_t(count) * 1000000 / kBytesPerSecond));
        }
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
    err = PcmInfo(device->pcm);
    if (err < 0) {
        SetupFailed(stream, "snd_pcm_plugin_info failed: %s\n", err);
        return nullptr;
    }
    auto disablePlugins = PcmGetPlatform().disablePlugins;
    if (disablePlugins != nullptr && (err = disablePlugins(device->pcm)) < 0) {
        SetupFailed(stream, "snd_plugin_set_disable failed: %s\n", err);
        return nullptr;
    }
    // Two fragments of 2048 bytes (11.6 ms each) at most in the device.
    device->params = {44100, 2, 2048, 1, 2};
    err = PcmSetParams(device->pcm, device->params);
    if (err < 0) {
        SetupFailed(stream, "snd_pcm_plugin_params failed: %s\n", err);
        return nullptr;
    }
    err = PcmPrepare(device->pcm);
    if (err < 0)
        Say(stderr, "snd_pcm_plugin_prepare failed: %s\n", PcmStrError(err));
    err = PcmSetup(device->pcm);
    if (err < 0) {
        SetupFailed(stream, "snd_pcm_plugin_setup failed: %s\n", err);
        return nullptr;
    }
    err = PcmGetStatus(device->pcm, &device->status);
    if (err < 0)
        Say(stderr, "snd_pcm_plugin_status failed: %s\n", PcmStrError(err));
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
    int err = PcmFlush(device->pcm);
    if (err < 0)
        Say(stderr, "snd_pcm_plugin_playback_drain failed: %s\n", PcmStrError(err));
    err = PcmClose(device->pcm);
    if (err != 0)
        Say(stdout, "snd_pcm_close failed: %s\n", PcmStrError(err));
    device->pcm = nullptr;
    Release(stream);
}
