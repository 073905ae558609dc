#ifndef NUV_SOUND_MODMIXER_H
#define NUV_SOUND_MODMIXER_H

#include "NuvLib/SoundEngine.h"
#include "sound/MP_Player.h"

// The module mixer's stream, null while there is no mixer. Its user data is
// the player; its lock serialises every engine call against the mixing.
extern Nuv_SoundStream* mm_streamer;
// Sound calls between reading mm_streamer and releasing its lock: the
// mixer's delete waits for them to leave before freeing the stream. Hooks
// make sound calls on their own thread while the game deletes the mixer.
extern int32_t mm_users;

// mm_streamer read whole; sequentially consistent with mm_users, so that a
// call either sees no mixer or is seen by the delete.
inline Nuv_SoundStream* Nuv_MixerStream() {
    return __atomic_load_n(&mm_streamer, __ATOMIC_SEQ_CST);
}

// Counts a sound call in mm_users from before it reads mm_streamer until it
// has done with the stream and the player.
class Nuv_MixerUse {
  public:
    Nuv_MixerUse() { __atomic_add_fetch(&mm_users, 1, __ATOMIC_SEQ_CST); }
    ~Nuv_MixerUse() { __atomic_sub_fetch(&mm_users, 1, __ATOMIC_RELEASE); }
    Nuv_MixerUse(const Nuv_MixerUse&) = delete;
    Nuv_MixerUse& operator=(const Nuv_MixerUse&) = delete;
};

// Makes one engine call with the stream's lock held; failure when there is
// no mixer or the lock cannot be had.
template <typename Result, typename Call> Result WithMixerPlayer(Result failure, Call call) {
    Nuv_MixerUse use;
    Result result = failure;
    Nuv_SoundStream* stream = Nuv_MixerStream();
    if (stream != nullptr && Nuv_LockAcquire(stream->lock)) {
        result = call(static_cast<MP_Player*>(stream->user));
        Nuv_LockRelease(stream->lock);
    }
    return result;
}

template <typename Call> void WithMixerPlayer(Call call) {
    WithMixerPlayer(0, [&](MP_Player* player) {
        call(player);
        return 0;
    });
}

// The same for an engine call that loads or frees samples in the mixer (a
// song): the player's load lock is taken first, then the stream's lock.
template <typename Result, typename Call> Result WithMixerLoading(Result failure, Call call) {
    Nuv_MixerUse use;
    Nuv_SoundStream* stream = Nuv_MixerStream();
    if (stream == nullptr)
        return failure;
    Nuv_Lock* loading = static_cast<MP_Player*>(stream->user)->loading;
    if (!Nuv_LockAcquire(loading))
        return failure;
    Result result = WithMixerPlayer(failure, call);
    Nuv_LockRelease(loading);
    return result;
}

// Makes a sound: load(player, &samples) copies the samples into the mixer
// with the load lock alone, so that the mixing goes on however large the
// sound, and the sound is made with the stream's lock.
template <typename Load> Nuv_Sound LoadSound(Load load) {
    Nuv_MixerUse use;
    Nuv_SoundStream* stream = Nuv_MixerStream();
    if (stream == nullptr)
        return nullptr;
    auto* player = static_cast<MP_Player*>(stream->user);
    if (!Nuv_LockAcquire(player->loading))
        return nullptr;
    // The slots released since the last load come back first.
    MP_FreeReleased(player);
    MP_Samples samples;
    Nuv_Sound sound = nullptr;
    if (load(player, &samples))
        sound = WithMixerPlayer<Nuv_Sound>(
            nullptr, [&](MP_Player* under) { return MP_MakeSound(under, samples); });
    Nuv_LockRelease(player->loading);
    return sound;
}

#endif
