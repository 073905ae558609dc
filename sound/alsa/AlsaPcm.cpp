// The playback call set on today's alsa-lib. The old plugin interface
// configured a channel in one parameter record; here the same settings go
// through the hardware and software parameters of the "default" PCM, which
// is the user's configured device (a real card, a sound server, or a test
// device chosen in ~/.asoundrc).

#include <cerrno>
#include <new>

#include <alsa/asoundlib.h>

#include "sound/alsa/PcmDevice.h"

namespace nuv {

struct PcmHandle {
    snd_pcm_t* pcm;
    int32_t frameBytes;
    // Frames written since the last prepare: with the queue's delay it gives
    // the count of bytes played, which alsa-lib no longer reports directly.
    snd_pcm_uframes_t framesWritten;
};

const PcmPlatform& PcmGetPlatform() {
    static const PcmPlatform kLinux{true, true, nullptr};
    return kLinux;
}

int PcmOpen(PcmHandle** handle) {
    auto* opened = new (std::nothrow) PcmHandle{};
    if (opened == nullptr)
        return -ENOMEM;
    int err = snd_pcm_open(&opened->pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        delete opened;
        return err;
    }
    *handle = opened;
    return 0;
}

int PcmInfo(PcmHandle* handle) {
    snd_pcm_info_t* info;
    snd_pcm_info_alloca(&info);
    return snd_pcm_info(handle->pcm, info);
}

namespace {

int SetHardwareParams(snd_pcm_t* pcm, const PcmParams& params, snd_pcm_uframes_t* period,
                      snd_pcm_uframes_t* buffer) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int err;
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0)
        return err;
    // The old block mode has no counterpart: every transfer is whole frames.
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, params.voices)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_rate(pcm, hw, params.rate, 0)) < 0)
        return err;
    // Devices offer period and buffer sizes in steps of their own: take the
    // nearest to the asked fragments.
    *period = params.fragmentSize / (2 * params.voices);
    int dir = 0;
    if ((err = snd_pcm_hw_params_set_period_size_near(pcm, hw, period, &dir)) < 0)
        return err;
    *buffer = *period * params.fragmentsMaxQueued;
    if ((err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, buffer)) < 0)
        return err;
    return snd_pcm_hw_params(pcm, hw);
}

int SetSoftwareParams(snd_pcm_t* pcm, const PcmParams& params, snd_pcm_uframes_t period,
                      snd_pcm_uframes_t buffer) {
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    int err;
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0)
        return err;
    // Start once the queue is full; stop as soon as it runs dry.
    if ((err = snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer)) < 0)
        return err;
    if ((err = snd_pcm_sw_params_set_stop_threshold(pcm, sw, buffer)) < 0)
        return err;
    if ((err = snd_pcm_sw_params_set_avail_min(pcm, sw, period * params.fragmentsMinFree)) < 0)
        return err;
    return snd_pcm_sw_params(pcm, sw);
}

} // namespace

int PcmSetParams(PcmHandle* handle, const PcmParams& params) {
    snd_pcm_uframes_t period, buffer;
    int err = SetHardwareParams(handle->pcm, params, &period, &buffer);
    if (err < 0)
        return err;
    handle->frameBytes = 2 * params.voices;
    return SetSoftwareParams(handle->pcm, params, period, buffer);
}

int PcmPrepare(PcmHandle* handle) {
    handle->framesWritten = 0;
    return snd_pcm_prepare(handle->pcm);
}

int PcmSetup(PcmHandle* handle) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    return snd_pcm_hw_params_current(handle->pcm, hw);
}

namespace {

int32_t StateCode(snd_pcm_state_t state) {
    switch (state) {
    case SND_PCM_STATE_OPEN:
        return kPcmStateNotReady;
    case SND_PCM_STATE_SETUP:
    // A suspended channel, like a stopped one, needs a prepare to go on.
    case SND_PCM_STATE_SUSPENDED:
        return kPcmStateReady;
    case SND_PCM_STATE_PREPARED:
        return kPcmStatePrepared;
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_DRAINING:
        return kPcmStateRunning;
    case SND_PCM_STATE_XRUN:
        return kPcmStateUnderrun;
    case SND_PCM_STATE_PAUSED:
        return kPcmStatePaused;
    default:
        return kPcmStateError;
    }
}

} // namespace

int PcmGetStatus(PcmHandle* handle, PcmStatus* status) {
    snd_pcm_status_t* st;
    snd_pcm_status_alloca(&st);
    int err = snd_pcm_status(handle->pcm, st);
    if (err < 0)
        return err;
    status->state = StateCode(snd_pcm_status_get_state(st));
    snd_pcm_sframes_t delay = snd_pcm_status_get_delay(st);
    snd_pcm_uframes_t queued = delay > 0 ? delay : 0;
    snd_pcm_uframes_t played = handle->framesWritten > queued ? handle->framesWritten - queued : 0;
    status->bytesProcessed = static_cast<uint32_t>(played * handle->frameBytes);
    return 0;
}

int32_t PcmWrite(PcmHandle* handle, const void* buffer, int32_t bytes) {
    if (bytes <= 0 || handle->frameBytes == 0)
        return 0;
    snd_pcm_sframes_t frames = snd_pcm_writei(handle->pcm, buffer, bytes / handle->frameBytes);
    if (frames < 0)
        return static_cast<int32_t>(frames);
    handle->framesWritten += frames;
    return static_cast<int32_t>(frames * handle->frameBytes);
}

int PcmFlush(PcmHandle* handle) {
    return snd_pcm_drain(handle->pcm);
}

int PcmClose(PcmHandle* handle) {
    int err = snd_pcm_close(handle->pcm);
    delete handle;
    return err;
}

const char* PcmStrError(int error) {
    return snd_strerror(error);
}

} // namespace nuv
