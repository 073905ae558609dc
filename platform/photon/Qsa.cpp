// The QNX Sound Architecture's playback calls, carried out on alsa-lib
// through the project's own alsa-lib call set (sound/alsa/AlsaPcm.cpp):
// the user's default device, fragments and queue as the parameters ask,
// blocking writes, the underrun state when starved. On top, the control
// interface's forced underrun and the capture of what is played to a WAV
// file. The simulated sound card (platform/soundcard) plays, captures and
// keeps real time on any device.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "photon/Control.h"
#include "photon/Qsa.h"
#include "platform/photon/Layer.h"
#include "platform/soundcard/SoundCard.h"
#include "sound/alsa/PcmDevice.h"

struct snd_pcm {
    // ALSA's default device, kept to real time even where it does not
    // block (ALSA's null device).
    nuv_soundcard::SoundCard card;
    snd_pcm_channel_params_t params{}; // as last accepted
    int32_t underruns = 0;             // since the last status
    bool starved = false;              // a forced underrun, until the next prepare
    // Writes are taken only from a prepare on: parameters leave the channel
    // ready, a flush stops it.
    bool prepared = false;
};

namespace nuv_photon {
namespace {

struct Sound {
    std::mutex mutex;
    nuv_soundcard::WavCapture capture; // 44100 Hz stereo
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
                sound.capture.Start(path, 44100, 2);
        }
    }
    auto* opened = new (std::nothrow) snd_pcm{};
    if (opened == nullptr)
        return -ENOMEM;
    int err = opened->card.Open(true);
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
    int err = nuv::PcmInfo(handle->card.Device());
    if (err < 0)
        return err;
    std::memset(info, 0, sizeof *info);
    info->channel = SND_PCM_CHANNEL_PLAYBACK;
    info->flags = SND_PCM_CHNINFO_BLOCK | SND_PCM_CHNINFO_INTERLEAVE;
    info->formats = SND_PCM_FMT_S16_LE;
    info->rates = SND_PCM_RATE_44100;
    info->min_rate = info->max_rate = 44100;
    info->min_voices = 1;
    info->max_voices = 2;
    info->min_fragment_size = 4;
    info->max_fragment_size = 65536;
    info->fragment_align = 4;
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
    const snd_pcm_format_t& f = params->format;
    const auto& block = params->buf.block;
    params->why_failed = params->channel != SND_PCM_CHANNEL_PLAYBACK ? SND_PCM_PARAMS_NO_CHANNEL
                         : params->mode != SND_PCM_MODE_BLOCK        ? SND_PCM_PARAMS_BAD_MODE
                         : !f.interleave || f.format != SND_PCM_SFMT_S16_LE
                             ? SND_PCM_PARAMS_BAD_FORMAT
                         : f.voices < 1 || f.voices > 2                 ? SND_PCM_PARAMS_BAD_VOICES
                         : f.rate != 44100                              ? SND_PCM_PARAMS_BAD_RATE
                         : params->start_mode != SND_PCM_START_FULL     ? SND_PCM_PARAMS_BAD_START
                         : params->stop_mode != SND_PCM_STOP_STOP       ? SND_PCM_PARAMS_BAD_STOP
                         : block.frag_size <= 0 || block.frags_max <= 0 ? SND_PCM_PARAMS_BAD_MODE
                                                                        : 0;
    if (params->why_failed != 0)
        return -EINVAL;
    const int err = handle->card.SetParams(
        {f.rate, f.voices, block.frag_size, block.frags_min, block.frags_max});
    if (err >= 0) {
        handle->params = *params;
        handle->prepared = false;
    }
    return err;
}

int snd_pcm_plugin_prepare(snd_pcm_t* handle, int channel) {
    if (Fails("snd_pcm_plugin_prepare"))
        return kFailed;
    if (channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    handle->starved = false;
    const int err = handle->card.Prepare();
    handle->prepared = err >= 0;
    return err;
}

int snd_pcm_plugin_setup(snd_pcm_t* handle, snd_pcm_channel_setup_t* setup) {
    if (Fails("snd_pcm_plugin_setup"))
        return kFailed;
    if (setup->channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    const int err = nuv::PcmSetup(handle->card.Device());
    if (err < 0)
        return err;
    // The channel as the parameters configured it.
    const snd_pcm_channel_params_t& p = handle->params;
    std::memset(setup, 0, sizeof *setup);
    setup->channel = SND_PCM_CHANNEL_PLAYBACK;
    setup->mode = p.mode;
    setup->format = p.format;
    setup->buf.block.frag_size = p.buf.block.frag_size;
    setup->buf.block.frags = p.buf.block.frags_max;
    setup->buf.block.frags_min = p.buf.block.frags_min;
    setup->buf.block.frags_max = p.buf.block.frags_max;
    setup->msbits_per_sample = 16;
    return err;
}

int snd_pcm_plugin_status(snd_pcm_t* handle, snd_pcm_channel_status_t* status) {
    if (Fails("snd_pcm_plugin_status"))
        return kFailed;
    if (status->channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    nuv::PcmStatus alsa{};
    int err = nuv::PcmGetStatus(handle->card.Device(), &alsa);
    if (err < 0)
        return err;
    std::memset(status, 0, sizeof *status);
    status->channel = SND_PCM_CHANNEL_PLAYBACK;
    status->mode = handle->params.mode;
    status->status = handle->starved                               ? SND_PCM_STATUS_UNDERRUN
                     : handle->prepared                            ? alsa.state
                     : handle->params.mode != SND_PCM_MODE_UNKNOWN ? SND_PCM_STATUS_READY
                                                                   : SND_PCM_STATUS_NOTREADY;
    status->scount = alsa.bytesProcessed;
    status->underrun = handle->underruns;
    handle->underruns = 0;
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
    if (!handle->prepared)
        return -EIO;
    // Partial fragments are sub-buffered, but every write holds whole frames.
    const size_t frame = size_t(2 * handle->params.format.voices);
    if (frame > 0 && size % frame != 0)
        return -EINVAL;
    // The write the device ran dry in is short; the channel has stopped, so
    // later writes are refused until it is prepared again.
    if (handle->starved) {
        if (!starvesNow)
            return -EIO;
        ++handle->underruns;
        errno = EIO;
        return 0;
    }
    const int32_t bytes = size > INT32_MAX ? INT32_MAX : int32_t(size);
    int32_t written = handle->card.Write(buffer, bytes, &sound.capture);
    if (written == -EPIPE) {
        ++handle->underruns;
        errno = EIO;
        return 0;
    }
    return written;
}

int snd_pcm_plugin_flush(snd_pcm_t* handle, int channel) {
    if (Fails("snd_pcm_plugin_flush"))
        return kFailed;
    if (channel != SND_PCM_CHANNEL_PLAYBACK)
        return -EINVAL;
    handle->prepared = false;
    return nuv::PcmFlush(handle->card.Device());
}

int snd_pcm_close(snd_pcm_t* handle) {
    int err = Fails("snd_pcm_close") ? kFailed : 0;
    // The handle goes in any case: a close that fails leaves nothing to use.
    int closed = handle->card.Close();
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
    return sound.capture.Start(path, 44100, 2) ? 0 : -1;
}
