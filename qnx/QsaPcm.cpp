// The playback call set of the sound stream on the QNX Sound Architecture.
// The stream logic is the Linux one (sound/alsa/SoundStream.cpp); on QNX
// the user's preferred device is opened, the conversion plugins are turned
// off after the info call, the parameters use QSA's numbering, no progress
// lines are printed, and a refused configuration makes creation return null
// instead of ending the process.

#include <cerrno>
#include <cstring>
#include <new>

#include <sys/asoundlib.h>

#include "sound/alsa/PcmDevice.h"

namespace nuv {

struct PcmHandle {
    snd_pcm_t* pcm;
    // Where the preferred device is.
    int card;
    int device;
    snd_pcm_channel_setup_t setup;
};

namespace {

int DisablePlugins(PcmHandle* handle) {
    return snd_plugin_set_disable(handle->pcm, SND_PLUGIN_DISABLE_CONVERSION);
}

} // namespace

const PcmPlatform& PcmGetPlatform() {
    static const PcmPlatform kQnx{false, false, DisablePlugins};
    return kQnx;
}

int PcmOpen(PcmHandle** handle) {
    auto* opened = new (std::nothrow) PcmHandle{};
    if (opened == nullptr)
        return -ENOMEM;
    int err =
        snd_pcm_open_preferred(&opened->pcm, &opened->card, &opened->device, SND_PCM_OPEN_PLAYBACK);
    if (err < 0) {
        delete opened;
        return err;
    }
    *handle = opened;
    return 0;
}

int PcmInfo(PcmHandle* handle) {
    snd_pcm_channel_info_t info;
    std::memset(&info, 0, sizeof info);
    info.channel = SND_PCM_CHANNEL_PLAYBACK;
    return snd_pcm_plugin_info(handle->pcm, &info);
}

int PcmSetParams(PcmHandle* handle, const PcmParams& params) {
    snd_pcm_channel_params_t record;
    std::memset(&record, 0, sizeof record);
    record.channel = SND_PCM_CHANNEL_PLAYBACK;
    record.mode = SND_PCM_MODE_BLOCK;
    record.format.interleave = 1;
    record.format.format = SND_PCM_SFMT_S16_LE;
    record.format.rate = params.rate;
    record.format.voices = params.voices;
    record.start_mode = SND_PCM_START_FULL;
    record.stop_mode = SND_PCM_STOP_STOP;
    record.buf.block.frag_size = params.fragmentSize;
    record.buf.block.frags_min = params.fragmentsMinFree;
    record.buf.block.frags_max = params.fragmentsMaxQueued;
    return snd_pcm_plugin_params(handle->pcm, &record);
}

int PcmPrepare(PcmHandle* handle) {
    return snd_pcm_plugin_prepare(handle->pcm, SND_PCM_CHANNEL_PLAYBACK);
}

int PcmSetup(PcmHandle* handle) {
    std::memset(&handle->setup, 0, sizeof handle->setup);
    handle->setup.channel = SND_PCM_CHANNEL_PLAYBACK;
    return snd_pcm_plugin_setup(handle->pcm, &handle->setup);
}

int PcmGetStatus(PcmHandle* handle, PcmStatus* status) {
    snd_pcm_channel_status_t record;
    std::memset(&record, 0, sizeof record);
    record.channel = SND_PCM_CHANNEL_PLAYBACK;
    int err = snd_pcm_plugin_status(handle->pcm, &record);
    if (err < 0)
        return err;
    status->state = record.status;
    status->bytesProcessed = record.scount;
    return 0;
}

int32_t PcmWrite(PcmHandle* handle, const void* buffer, int32_t bytes) {
    // Bytes written, short after an underrun, or a negative error code.
    return int32_t(snd_pcm_plugin_write(handle->pcm, buffer, bytes > 0 ? size_t(bytes) : 0));
}

int PcmFlush(PcmHandle* handle) {
    return snd_pcm_plugin_flush(handle->pcm, SND_PCM_CHANNEL_PLAYBACK);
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
