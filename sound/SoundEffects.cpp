// Sound effects, mixed by the engine on the module mixer's effect voices.

#include <cstdio>
#include <vector>

#include "sound/FileImage.h"
#include "sound/ModMixer.h"

Nuv_Sound Nuv_SoundCreateFromFile(const char* path) {
    if (Nuv_MixerStream() == nullptr)
        return nullptr;
    // Read before the lock is taken: a slow file would hold up the mixing.
    std::vector<uint8_t> image;
    if (!ReadFileImage(path, image))
        return nullptr;
    return Nuv_SoundCreateFromMEM(image.data(), int32_t(image.size()));
}

Nuv_Sound Nuv_SoundCreateFromMEM(void* image, int32_t length) {
    return LoadSound([&](MP_Player* player, MP_Samples* samples) {
        return MP_LoadSamplesMEM(player, image, length, samples);
    });
}

Nuv_Sound Nuv_SoundCreateFromSoundBuffer(const Nuv_SoundBuffer* buffer) {
    // Samples of any other width played as 8-bit ones are loud noise. The
    // buffer may be a WAV reader's null result.
    if (buffer == nullptr || (buffer->bits != 8 && buffer->bits != 16))
        return nullptr;
    return LoadSound([&](MP_Player* player, MP_Samples* samples) {
        return MP_LoadSamplesBuffer(player, buffer->data, buffer->size, int32_t(buffer->rate),
                                    buffer->bits / 8, buffer->channels, samples);
    });
}

int32_t Nuv_SoundStart(Nuv_Sound sound, float volume, float pan, int32_t oneShot) {
    return WithMixerPlayer<int32_t>(-1, [&](MP_Player* player) {
        if (oneShot == 0)
            return MP_PlaySound(player, sound, volume, pan);
        return MP_PlaySoundCB(player, sound, volume, pan, Nuv_SoundDeleteCB, sound);
    });
}

// Runs inside an engine call that holds the lock: it must not take it.
void Nuv_SoundDeleteCB(void* sound) {
    if (Nuv_SoundStream* stream = Nuv_MixerStream())
        MP_DeleteSound(static_cast<MP_Player*>(stream->user), static_cast<Nuv_Sound>(sound));
}

void Nuv_SoundDelete(Nuv_Sound sound) {
    Nuv_SoundStop(sound);
}

void Nuv_SoundStop(Nuv_Sound) {}

int32_t Nuv_SoundIsPlaying(Nuv_Sound) {
    return 0;
}

void Nuv_SoundSetVolume(Nuv_Sound, float) {}

void Nuv_SoundSetLooping(Nuv_Sound, int32_t) {}

void Nuv_SoundSetSamplingRate(Nuv_Sound, int32_t) {}

int32_t Nuv_SoundGetSamplingRate(void) {
    return 44100;
}

void* Nuv_SoundFileCreate(const char*) {
    std::printf("you're using the wrong one!\n");
    return nullptr;
}

void Nuv_SoundFileDelete(void*) {}

void Nuv_SoundFileStart(void*) {}

void Nuv_SoundFileStop(void*) {}
