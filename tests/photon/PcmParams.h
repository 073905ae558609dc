#ifndef NUV_TESTS_PHOTON_PCMPARAMS_H
#define NUV_TESTS_PHOTON_PCMPARAMS_H

// The parameters a QSA game gives its playback channel: block mode, 16-bit
// stereo at 44100 Hz in 2048-byte fragments, starting once a fragment is
// full.

#include <cstring>

#include <sys/asoundlib.h>

namespace photon_test {

inline snd_pcm_channel_params_t PlaybackParams(int fragsMax) {
    snd_pcm_channel_params_t params;
    std::memset(&params, 0, sizeof params);
    params.channel = SND_PCM_CHANNEL_PLAYBACK;
    params.mode = SND_PCM_MODE_BLOCK;
    params.format.interleave = 1;
    params.format.format = SND_PCM_SFMT_S16_LE;
    params.format.rate = 44100;
    params.format.voices = 2;
    params.start_mode = SND_PCM_START_FULL;
    params.stop_mode = SND_PCM_STOP_STOP;
    params.buf.block.frag_size = 2048;
    params.buf.block.frags_min = 1;
    params.buf.block.frags_max = fragsMax;
    return params;
}

} // namespace photon_test

#endif
