#ifndef NUV_SOUND_MP_PLAYER_H
#define NUV_SOUND_MP_PLAYER_H

// The engine's player, over libmikmod. libmikmod keeps one global mixer,
// so one player exists at a time; the player adds what libmikmod lacks:
// per-voice completion callbacks, the instance each effect voice plays and
// its own choice of effect voice.

#include <mikmod.h>

#include <vector>

#include "NuvLib/SoundEngine.h"

// Bookkeeping of one effect voice. Only effect voices ever get a callback:
// the facade starts sounds on effect voices only.
struct MP_EffectVoice {
    Nuv_Sound instance = nullptr; // the sound the voice was last started with
    uint8_t critical = 0;
    // libmikmod reports a voice as stopped until the mixer has run after
    // its start, so the facade keeps its own word on whether it plays.
    bool playing = false;
    // Ran out during the last mix; its completion is still to run.
    bool ended = false;
    MP_SoundDoneFunc done = nullptr;
    void* doneData = nullptr;
};

struct MP_Player {
    int32_t maxSongChannels = 255;
    MODULE* song = nullptr;
    int32_t musicVoices = 0; // voices 0 .. musicVoices-1 belong to the song
    std::vector<MP_EffectVoice> effects;
    int32_t pool = 0; // where the search for an effect voice starts
    // Every sample record this player made; freed with the player.
    std::vector<Nuv_Sound> sounds;
    // The records of spent one-shots, made into the next sounds loaded, so
    // that a game playing one-shots for ever keeps a bounded number.
    std::vector<Nuv_Sound> spent;
    // The current song has passed the end of its order list and its voices
    // were silenced.
    bool songOver = false;
    // The line saying that libmikmod's sample slots ran out was printed.
    bool saidOutOfSlots = false;
};

#endif
