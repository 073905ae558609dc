#ifndef NUV_SOUND_MODMIXER_H
#define NUV_SOUND_MODMIXER_H

#include "NuvLib/SoundEngine.h"

// The module mixer's stream, null while there is no mixer. Its user data is
// the player; its lock serialises every engine call against the mixing.
extern Nuv_SoundStream* mm_streamer;

// Makes one engine call with the stream's lock held; failure when there is
// no mixer or the lock cannot be had.
template <typename Result, typename Call> Result WithMixerPlayer(Result failure, Call call) {
    Nuv_SoundStream* stream = mm_streamer;
    if (stream == nullptr || !Nuv_LockAcquire(stream->lock))
        return failure;
    Result result = call(static_cast<MP_Player*>(stream->user));
    Nuv_LockRelease(stream->lock);
    return result;
}

template <typename Call> void WithMixerPlayer(Call call) {
    WithMixerPlayer(0, [&](MP_Player* player) {
        call(player);
        return 0;
    });
}

#endif
