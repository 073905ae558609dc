// Module music, and the audio chain: the engine's player and the PCM
// stream that pulls mixed sound from it.

#include <thread>
#include <vector>

#include "sound/FileImage.h"
#include "sound/ModMixer.h"

Nuv_SoundStream* mm_streamer = nullptr;
int32_t mm_users = 0;

MP_Player* Nuv_ModMixerCreate(int32_t effectVoices) {
    // libmikmod's state is the process's: a second mixer would tear down
    // the one playing, so the one there is stays and is returned.
    if (Nuv_SoundStream* stream = Nuv_MixerStream())
        return static_cast<MP_Player*>(stream->user);
    MP_Player* player = MP_CreatePlayer(-1, effectVoices);
    if (player == nullptr)
        return nullptr;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, MP_ReadBuffer, player);
    if (stream == nullptr) {
        MP_DeletePlayer(player);
        return nullptr;
    }
    __atomic_store_n(&mm_streamer, stream, __ATOMIC_SEQ_CST);
    return player;
}

void Nuv_ModMixerDelete(void) {
    Nuv_SoundStream* stream = __atomic_exchange_n(&mm_streamer, nullptr, __ATOMIC_SEQ_CST);
    if (stream == nullptr)
        return;
    // A sound call that found the stream finishes first; later ones find
    // no mixer.
    while (__atomic_load_n(&mm_users, __ATOMIC_ACQUIRE) != 0)
        std::this_thread::yield();
    auto* player = static_cast<MP_Player*>(stream->user);
    // Once the stream is gone nothing mixes any more: no lock is needed.
    Nuv_SoundStreamDelete(stream);
    MP_DeletePlayer(player);
}

uint8_t Nuv_ModMixerSongPlayMEM(const void* image, int32_t length) {
    return WithMixerLoading<uint8_t>(
        0, [&](MP_Player* player) { return MP_PlaySongMEM(player, image, length) != 0; });
}

uint8_t Nuv_ModMixerSongPlayFile(const char* path) {
    std::vector<uint8_t> image;
    // A file that cannot be read leaves the current song playing.
    if (!ReadFileImage(path, image))
        return 0;
    return Nuv_ModMixerSongPlayMEM(image.data(), int32_t(image.size()));
}

void Nuv_ModMixerSongDelete() {
    WithMixerLoading(0, [](MP_Player* player) {
        MP_StopSong(player);
        return 0;
    });
}

void Nuv_ModMixerSongVolumeSet(float volume) {
    WithMixerPlayer([&](MP_Player* player) { MP_SetSongVolume(player, volume); });
}
