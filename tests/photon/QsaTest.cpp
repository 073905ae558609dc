// The QSA channel's states as a QSA program meets them: parameters leave
// it ready, a prepare makes it prepared, a flush stops it; a write is taken
// only while it is prepared or running. ALSA's null device plays.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sys/asoundlib.h>

#include "PcmParams.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

TEST(PhotonQsa, AWriteIsTakenOnlyFromAPrepareOn) {
    nuv_test::TempDir home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    auto child = nuv_test::RunInChild([&home] {
        setenv("HOME", home.path().c_str(), 1);
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open_preferred(&pcm, nullptr, nullptr, SND_PCM_OPEN_PLAYBACK) != 0)
            return 3;
        // The state, then what a write of one block returns.
        auto Show = [pcm](const char* after) {
            snd_pcm_channel_status_t status;
            std::memset(&status, 0, sizeof status);
            status.channel = SND_PCM_CHANNEL_PLAYBACK;
            snd_pcm_plugin_status(pcm, &status);
            static const char block[2048] = {};
            std::printf("%s: status %d write %zd\n", after, status.status,
                        snd_pcm_plugin_write(pcm, block, sizeof block));
        };
        Show("open");
        snd_pcm_channel_params_t params = photon_test::PlaybackParams(4);
        snd_pcm_plugin_params(pcm, &params);
        Show("params");
        snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK);
        Show("prepare");
        snd_pcm_plugin_flush(pcm, SND_PCM_CHANNEL_PLAYBACK);
        Show("flush");
        snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK);
        Show("prepare");
        snd_pcm_close(pcm);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    char want[256];
    std::snprintf(want, sizeof want,
                  "open: status %d write %d\nparams: status %d write %d\n"
                  "prepare: status %d write 2048\nflush: status %d write %d\n"
                  "prepare: status %d write 2048\n",
                  SND_PCM_STATUS_NOTREADY, -EIO, SND_PCM_STATUS_READY, -EIO,
                  SND_PCM_STATUS_PREPARED, SND_PCM_STATUS_READY, -EIO, SND_PCM_STATUS_PREPARED);
    EXPECT_EQ(child.out, want);
}

// Partial fragments are taken, partial frames refused.
TEST(PhotonQsa, AWriteHoldsWholeFrames) {
    nuv_test::TempDir home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    auto child = nuv_test::RunInChild([&home] {
        setenv("HOME", home.path().c_str(), 1);
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open_preferred(&pcm, nullptr, nullptr, SND_PCM_OPEN_PLAYBACK) != 0)
            return 3;
        snd_pcm_channel_params_t params = photon_test::PlaybackParams(4);
        if (snd_pcm_plugin_params(pcm, &params) != 0 ||
            snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK) != 0)
            return 4;
        static const char block[2048] = {};
        for (size_t size : {size_t(2047), size_t(1022), size_t(1024), size_t(2048)})
            std::printf("%zu: %zd\n", size, snd_pcm_plugin_write(pcm, block, size));
        snd_pcm_close(pcm);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    char want[128];
    std::snprintf(want, sizeof want, "2047: %d\n1022: %d\n1024: 1024\n2048: 2048\n", -EINVAL,
                  -EINVAL);
    EXPECT_EQ(child.out, want);
}

// The channel takes only what its info reports, as a card with the
// conversion plugins switched off does; the reason for a refusal is kept.
TEST(PhotonQsa, ParametersOutsideTheChannelInfoAreRefused) {
    nuv_test::TempDir home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    auto child = nuv_test::RunInChild([&home] {
        setenv("HOME", home.path().c_str(), 1);
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open_preferred(&pcm, nullptr, nullptr, SND_PCM_OPEN_PLAYBACK) != 0)
            return 3;
        struct Case {
            int rate, voices, result;
            uint32_t why;
        };
        const Case cases[] = {
            {44100, 2, 0, 0},
            {44100, 1, 0, 0},
            {22050, 2, -EINVAL, SND_PCM_PARAMS_BAD_RATE},
            {48000, 2, -EINVAL, SND_PCM_PARAMS_BAD_RATE},
            {44100, 0, -EINVAL, SND_PCM_PARAMS_BAD_VOICES},
            {44100, 6, -EINVAL, SND_PCM_PARAMS_BAD_VOICES},
        };
        int wrong = 0;
        for (const Case& c : cases) {
            snd_pcm_channel_params_t params = photon_test::PlaybackParams(4);
            params.format.rate = c.rate;
            params.format.voices = c.voices;
            int result = snd_pcm_plugin_params(pcm, &params);
            if (result != c.result || params.why_failed != c.why) {
                std::printf("%d Hz, %d voices: %d why %u\n", c.rate, c.voices, result,
                            params.why_failed);
                ++wrong;
            }
        }
        snd_pcm_close(pcm);
        return wrong;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.status, 0) << child.out;
}

} // namespace
