#ifndef NUV_SOUND_MP_PLAYER_H
#define NUV_SOUND_MP_PLAYER_H

// The engine's player, over libmikmod. libmikmod keeps one global mixer,
// so one player exists at a time; the player adds what libmikmod lacks:
// per-voice completion callbacks, the instance each effect voice plays and
// its own choice of effect voice.

#include <mikmod.h>

#include <atomic>
#include <vector>

#include "NuvLib/Core.h"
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

// libmikmod's sample slots, shared by sounds and songs.
constexpr int32_t kMP_SampleSlots = 384;

struct MP_Player {
    ~MP_Player() { Nuv_LockDelete(loading); }
    // Held around everything that loads samples into the mixer or frees
    // them there, and taken before the stream's lock: a sound's samples are
    // loaded with this lock alone, so that the mixing goes on meanwhile.
    Nuv_Lock* loading = nullptr;
    // Sample slots released under the stream's lock alone (a one-shot's
    // end on the streaming thread), freed in the mixer by the next holder of
    // the load lock: a ring with one side at a time on each end, since the
    // stream's lock orders the releasing threads and the load lock the
    // freeing ones. A slot is released at most once before it is freed, so
    // the ring never holds more than there are slots.
    SWORD released[kMP_SampleSlots];
    std::atomic<uint32_t> releasedCount{0};
    std::atomic<uint32_t> freedCount{0};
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

// Samples copied into the mixer that are not a sound yet: what loading a
// sound does before the sound is made.
struct MP_Samples {
    SWORD handle = -1; // -1: no samples (none loaded, or no frames)
    ULONG frames = 0;
    ULONG rate = 0;
    bool sixteenBits = false;
};

// The two halves of MP_LoadSoundMEM and MP_LoadSoundBuffer, for a caller
// that holds the load lock across both and the stream's lock around the
// second only. Each returns false (nothing loaded) where those give null.
bool MP_LoadSamplesMEM(MP_Player* player, void* image, int32_t length, MP_Samples* samples);
bool MP_LoadSamplesBuffer(MP_Player* player, const void* data, int32_t size, int32_t rate,
                          int32_t bytesPerSample, int32_t channels, MP_Samples* samples);
// The sound of loaded samples; null, the samples freed, when memory runs out.
Nuv_Sound MP_MakeSound(MP_Player* player, const MP_Samples& samples);

// Frees in the mixer the sample slots released since the last call, with
// the load lock held.
void MP_FreeReleased(MP_Player* player);

#endif
