#ifndef NUV_TESTS_SUPPORT_MIXERDELETEHOOK_H
#define NUV_TESTS_SUPPORT_MIXERDELETEHOOK_H

// A mouse-move hook busy with sound calls while the game deletes the
// mixer under it, for the deliverables' hook tests.

#include <atomic>
#include <cstdint>

#include "NuvLib/Sound.h"
#include "support/SoundFixtures.h"

namespace nuv_test {

inline std::atomic<int32_t> soundMoves{0};
inline std::atomic<bool> inSoundHook{false}, mixerDeleted{false};
inline Nuv_Sound click = nullptr;

// 8-bit mono silence, 2000 samples, for the hook to start.
inline Nuv_Sound MakeClick() {
    sound_fixtures::WavShape shape;
    shape.data = sound_fixtures::Bytes(2000, 0x80);
    sound_fixtures::Bytes wav = sound_fixtures::MakeWav(shape);
    click = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    return click;
}

// Sound calls until the game has deleted the mixer, and on.
inline void SoundCallsHook(int32_t, int32_t) {
    inSoundHook = true;
    for (int after = 0; after < 100; after += mixerDeleted) {
        Nuv_SoundStart(click, 1.0f, 0.0f, 0);
        Nuv_ModMixerSongVolumeSet(0.5f);
    }
    ++soundMoves;
}

} // namespace nuv_test

#endif
