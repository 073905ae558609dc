// The QNX Sound Architecture's playback calls, carried out on alsa-lib
// through the project's own alsa-lib call set (sound/alsa/AlsaPcm.cpp):
// the user's default device, fragments and queue as the parameters ask,
// blocking writes, the underrun state when starved. On top, the control
// interface's forced underrun and the capture of what is played to a WAV
// file. Writes keep real time on any device.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "photon/Control.h"
#include "photon/Qsa.h"
#include "platform/photon/Layer.h"
#include "sound/alsa/PcmDevice.h"

struct snd_pcm {
    nuv::PcmHandle* alsa;
    bool starved = false; // a forced underrun, until the next prepare
    // Real time for devices that do not keep it (ALSA's null device): from
    // the first write after a prepare, writes are held back once they are
    // more than the queue ahead of 44100 frames a second.
    int64_t bytesPerSecond = 0;
    int64_t queueBytes = 0;
    bool clockRunning = false;
    std::chrono::steady_clock::time_point clockStart;
    int64_t bytesSinceStart = 0;
};

namespace nuv_photon {
namespace {

// A WAV file of 44100 Hz 16-bit stereo whose lengths grow with every write.
class WavCapture {
  public:
    bool Start(const char* path) {
        Stop();
        file = std::fopen(path, "wb");
        if (file == nullptr)
            return false;
        dataBytes = 0;
        WriteHeader();
        return true;
    }
    void Stop() {
        if (file != nullptr)
            std::fclose(file);
        file = nullptr;
    }
    bool Active() const { return file != nullptr; }
    void Append(const void* bytes, size_t count) {
        if (file == nullptr || count == 0)
            return;
        std::fseek(file, 0, SEEK_END);
        std::fwrite(bytes, 1, count, file);
        dataBytes += uint32_t(count);
        WriteHeader();
    }

  private:
    void Put32(unsigned char* at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(value >> (8 * i));
    }
    void Put16(unsigned char* at, uint16_t value) {
        at[0] = uint8_t(value);
        at[1] = uint8_t(value >> 8);
    }
    // Rewritten after every append, so that the file is whole at any time.
    void WriteHeader() {
        unsigned char header[44] = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                    'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
        Put32(header + 4, 36 + dataBytes);
        Put16(header + 20, 1);         // PCM
        Put16(header + 22, 2);         // channels
        Put32(header + 24, 44100);     // frames per second
        Put32(header + 28, 44100 * 4); // bytes per second
        Put16(header + 32, 4);         // bytes per frame
        Put16(header + 34, 16);        // bits per sample
        header[36] = 'd';
        header[37] = 'a';
        header[38] = 't';
        header[39] = 'a';
        Put32(header + 40, dataBytes);
        std::fseek(file, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof header, file);
        std::fflush(file);
    }

    FILE* file = nullptr;
    uint32_t dataBytes = 0;
};

struct Sound {
    std::mutex mutex;
    WavCapture capture;
    bool environmentRead = false;
    int underrunIn = 0; // writes until the forced underrun; 0 for none
};

// Never destroyed: the streaming thread may still write at exit.
Sound& TheSound() {
    static Sound* sound = new Sound;
    return *sound;
}
// Made as the library loads, so that no call's first use has to allocate it.
[[maybe_unused]] const bool theSoundMade = (TheSound(), true);

constexpr int kFailed = -EIO;

// Holds the writer back while the bytes written since the clock started
// are more than the queue ahead of what real time has consumed.
void KeepRealTime(snd_pcm_t* handle, int32_t written) {
    if (handle->bytesPerSecond <= 0)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!handle->clockRunning) {
        handle->clockRunning = true;
        handle->clockStart = now;
        handle->bytesSinceStart = 0;
    }
    handle->bytesSinceStart += written;
    int64_t ahead = handle->bytesSinceStart - handle->queueBytes;
    if (ahead > 0)
        std::this_thread::sleep_until(
            handle->clockStart +
            std::chrono::microseconds(ahead * 1000000 / handle->bytesPerSecond));
}

} // namespace
} // namespace nuv_photon

using namespace nuv_photon;

int snd_pcm_open_preferred(snd_pcm_t** handle, int* card, int* device, int mode) {
    if (Fails("snd_pcm_open_preferred"))
        return kFailed;
    if (mode != SND_PCM_OPEN_PLAYBACK)
        return -EINVAL;
    {
        Sound& sound = TheSound();
        std::lock_guard<std::mutex> hold(sound.mutex);
        if (!sound.environmentRead) {
            sound.environmentRead = true;
            const char* path = std::getenv("NUV_PHOTON_CAPTURE_WAV");
            if (path != nullptr && *path != '\0' && !sound.capture.Active())
                sound.capture.Start(path);
        }
    }
    auto* opened = new (std::nothrow) snd_pcm{};
    if (opened == nullptr)
        return -ENOMEM;
    int err = nuv::PcmOpen(&opened->alsa);
    if (err < 0) {
        delete opened;
        return err;
    }
    *handle = opened;
    // The default device is the only one: card 0, device 0.
    if (card != nullptr)
        *card = 0;
    if (device != nullptr)
        *device = 0;
    return 0;
}

int snd_pcm_plugin_info(snd_pcm_t* handle, snd_pcm_channel_info_t* info) {
    if (Fails("snd_pcm_plugin_info"))
        return kFailed;
    if (info->channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    int err = nuv::PcmInfo(handle->alsa);
    if (err < 0)
        return err;
    *info = {SND_PCM_CHANNEL_PLAYBACK, 0, 0, 44100, 2};
    return 0;
}

int snd_plugin_set_disable(snd_pcm_t*, unsigned int plugins) {
    if (Fails("snd_plugin_set_disable"))
        return kFailed;
    // alsa-lib converts only where its configuration says; nothing to
    // switch off.
    return plugins == SND_PLUGIN_DISABLE_CONVERSION ? 0 : -EINVAL;
}

int snd_pcm_plugin_params(snd_pcm_t* handle, snd_pcm_channel_params_t* params) {
    if (Fails("snd_pcm_plugin_params"))
        return kFailed;
    if (params->channel != SND_PCM_CHANNEL_PLAYBACK || params->mode != SND_PCM_MODE_BLOCK ||
        !params->interleaved || params->sample_format != SND_PCM_SFMT_S16_LE ||
        params->start_mode != SND_PCM_START_FULL || params->stop_mode != SND_PCM_STOP_STOP ||
        params->voices <= 0 || params->fragment_size <= 0 || params->fragments_max <= 0)
        return -EINVAL;
    int err = nuv::PcmSetParams(handle->alsa, {params->rate, params->voices, params->fragment_size,
                                               params->fragments_min, params->fragments_max});
    if (err >= 0) {
        handle->bytesPerSecond = int64_t(params->rate) * params->voices * 2;
        handle->queueBytes = int64_t(params->fragment_size) * params->fragments_max;
    }
    return err;
}

int snd_pcm_plugin_prepare(snd_pcm_t* handle, int channel) {
    if (Fails("snd_pcm_plugin_prepare"))
        return kFailed;
    if (channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    handle->starved = false;
    handle->clockRunning = false;
    return nuv::PcmPrepare(handle->alsa);
}

int snd_pcm_plugin_setup(snd_pcm_t* handle, snd_pcm_channel_setup_t* setup) {
    if (Fails("snd_pcm_plugin_setup"))
        return kFailed;
    if (setup->channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    return nuv::PcmSetup(handle->alsa);
}

int snd_pcm_plugin_status(snd_pcm_t* handle, snd_pcm_channel_status_t* status) {
    if (Fails("snd_pcm_plugin_status"))
        return kFailed;
    if (status->channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    nuv::PcmStatus alsa{};
    int err = nuv::PcmGetStatus(handle->alsa, &alsa);
    if (err < 0)
        return err;
    status->status = handle->starved ? SND_PCM_STATUS_UNDERRUN : alsa.state;
    status->bytes_processed = alsa.bytesProcessed;
    return 0;
}

ssize_t snd_pcm_plugin_write(snd_pcm_t* handle, const void* buffer, size_t size) {
    Sound& sound = TheSound();
    bool starvesNow = false;
    {
        std::lock_guard<std::mutex> hold(sound.mutex);
        if (sound.underrunIn > 0 && --sound.underrunIn == 0)
            starvesNow = handle->starved = true;
    }
    if (Fails("snd_pcm_plugin_write"))
        return kFailed;
    // The write the device ran dry in is short; the channel has stopped, so
    // later writes are refused until it is prepared again.
    if (handle->starved) {
        if (!starvesNow)
            return -EIO;
        errno = EIO;
        return 0;
    }
    const int32_t bytes = size > INT32_MAX ? INT32_MAX : int32_t(size);
    int32_t written = nuv::PcmWrite(handle->alsa, buffer, bytes);
    if (written == -EPIPE) {
        errno = EIO;
        return 0;
    }
    if (written < 0)
        return written;
    {
        std::lock_guard<std::mutex> hold(sound.mutex);
        sound.capture.Append(buffer, size_t(written));
    }
    KeepRealTime(handle, written);
    return written;
}

int snd_pcm_plugin_flush(snd_pcm_t* handle, int channel) {
    if (Fails("snd_pcm_plugin_flush"))
        return kFailed;
    if (channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    return nuv::PcmFlush(handle->alsa);
}

int snd_pcm_close(snd_pcm_t* handle) {
    int err = Fails("snd_pcm_close") ? kFailed : 0;
    // The handle goes in any case: a close that fails leaves nothing to use.
    int closed = nuv::PcmClose(handle->alsa);
    delete handle;
    return err < 0 ? err : closed;
}

const char* snd_strerror(int error) {
    return nuv::PcmStrError(error);
}

void PhCtlForceUnderrunAtWrite(int n) {
    Sound& sound = TheSound();
    std::lock_guard<std::mutex> hold(sound.mutex);
    sound.underrunIn = n > 0 ? n : 0;
}

int PhCtlCaptureWav(const char* path) {
    Sound& sound = TheSound();
    std::lock_guard<std::mutex> hold(sound.mutex);
    sound.environmentRead = true;
    if (path == nullptr) {
        sound.capture.Stop();
        return 0;
    }
    return sound.capture.Start(path) ? 0 : -1;
}
