#include "Audio.h"

#include "Art.h"

#include <cstdio>

namespace demo {
namespace {

constexpr int32_t kEffectVoices = 8;

/* -1 at the left edge of the screen, 1 at the right. */
float PanFor(int32_t x) {
    return 2.0f * static_cast<float>(x) / (kScreenWidth - 1) - 1.0f;
}

} // namespace

Audio::Audio(const AudioFiles& files) : musicPath(files.music) {
    if (files.music.empty() && files.click.empty() && files.shot.empty())
        return;
    mixer = Nuv_ModMixerCreate(kEffectVoices);
    if (!mixer) {
        std::printf("nuvdemo: no sound output, playing silently\n");
        return;
    }
    if (!musicPath.empty() && !Nuv_ModMixerSongPlayFile(musicPath.c_str()))
        std::printf("nuvdemo: cannot play %s\n", musicPath.c_str());

    /* A sound made once can be started any number of times, even while it is
       still playing. */
    if (!files.click.empty() && !(click = Nuv_SoundCreateFromFile(files.click.c_str())))
        std::printf("nuvdemo: cannot load %s\n", files.click.c_str());

    /* A one-shot sound is disposed of when its voice ends, so each shot
       makes a new sound from samples kept in a sound buffer. */
    if (!files.shot.empty() && !(shotSamples = Nuv_SoundWAVLoadFile(files.shot.c_str())))
        std::printf("nuvdemo: cannot load %s\n", files.shot.c_str());
}

Audio::~Audio() {
    /* Deleting the mixer releases every sound made with it. */
    Nuv_ModMixerDelete();
    Nuv_SoundBufferDelete(shotSamples);
}

void Audio::KeepMusicGoing() {
    /* A song plays once through, so the game starts it again. The library
       offers no lock around MP_Playing; it reads the song position, which
       the mixing thread advances, and the song, which changes only through
       calls of this thread. */
    if (mixer && !musicPath.empty() && !MP_Playing(mixer))
        Nuv_ModMixerSongPlayFile(musicPath.c_str());
}

void Audio::ToggleMusic() {
    musicOn = !musicOn;
    Nuv_ModMixerSongVolumeSet(musicOn ? 1.0f : 0.0f);
}

void Audio::PlayClick(int32_t x) {
    if (click)
        Nuv_SoundStart(click, 1.0f, PanFor(x), 0);
}

void Audio::PlayShot(int32_t x) {
    if (!shotSamples)
        return;
    if (Nuv_Sound shot = Nuv_SoundCreateFromSoundBuffer(shotSamples))
        Nuv_SoundStart(shot, 0.7f, PanFor(x), 1);
}

} // namespace demo
