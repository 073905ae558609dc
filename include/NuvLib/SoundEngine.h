#ifndef NUVLIB_SOUNDENGINE_H
#define NUVLIB_SOUNDENGINE_H

/** @file
    Sound engine, sound effects and module music.

    A game creates the mixer once (Nuv_ModMixerCreate), near the start, and
    deletes it at the end; in between it makes sounds (Nuv_SoundCreate*),
    starts them (Nuv_SoundStart) and plays songs (Nuv_ModMixerSongPlay*).
    Everything is mixed in software to 44100 Hz 16-bit stereo by libmikmod
    on the stream's thread. The Nuv_Sound* and Nuv_ModMixer* functions may be
    called from any thread of the game: each takes the stream's lock around
    its call into the engine. Without a mixer (no sound device) they fail
    quietly: null, -1, 0 or nothing, with no line printed. */
#include <stdint.h>

#include "NuvLib/Export.h"
#include "NuvLib/SoundStream.h"

NUV_BEGIN_C

/** The engine's player: libmikmod's state for the process. At most one
    exists at a time; it is also the handle Nuv_ModMixerCreate returns. */
typedef struct MP_Player MP_Player;

/** A sound effect: a libmikmod sample record made by one of the load
    functions. The engine owns it; the handle stays valid until the player
    (the mixer) is deleted, except a one-shot's, which is spent when its
    voice ends (see Nuv_SoundStart). */
typedef struct SAMPLE* Nuv_Sound;

/** Completion callback of a voice: runs once when the voice stops, after the
    mixer's copy of the sound's samples has been released, inside an engine
    call (with the stream's lock held): it must not take the lock. */
typedef void (*MP_SoundDoneFunc)(void* data);

/** @name Engine facade
    What the Nuv_Sound* and Nuv_ModMixer* functions call. Every call but
    MP_CreatePlayer and MP_DeletePlayer must be made with the stream's lock
    held; the facade itself takes no lock. A game rarely needs them (see
    MP_Playing).
    @{ */

/** Starts libmikmod with the selected module loaders (mask: 1 UNI, 2 XM,
    4 S3M, 8 MOD, 16 MTM, 32 STM, 64 MED, 128 ULT, 256 669; -1 for all) and
    effectVoices voices for sounds. Null after "ACK! Couldn't init" or
    "ACK! Couldn't enable output!". */
NUV_EXPORT MP_Player* MP_CreatePlayer(int32_t mask, int32_t effectVoices);
/** Frees the player, its song and its sounds. No mixing may be going on or
    follow. */
NUV_EXPORT void MP_DeletePlayer(MP_Player* player);
/** The fill callback of the module mixer's stream; player is the MP_Player.
    Mixes the song and the sounding effects into buffer, always filling the
    whole buffer, and returns bytes. */
NUV_EXPORT int32_t MP_ReadBuffer(void* player, void* buffer, int32_t bytes);

/** Sounds from WAV files or images (stereo is reduced to its left channel,
    in the image itself) and from raw PCM (bytesPerSample 2: signed 16-bit,
    else unsigned 8-bit; 2 channels print "its stereo!" and play the left
    one). The engine copies the samples. A WAV image is read chunk by chunk
    to its data, and only 8- and 16-bit PCM (plain or extensible) makes a
    sound. Null when unusable (more than two channels: "ick, its <n>
    channels"), or when libmikmod's 384 sample slots are all taken (said
    once). */
NUV_EXPORT Nuv_Sound MP_LoadSoundFile(MP_Player* player, const char* path);
NUV_EXPORT Nuv_Sound MP_LoadSoundMEM(MP_Player* player, void* image, int32_t length);
NUV_EXPORT Nuv_Sound MP_LoadSoundBuffer(MP_Player* player, const void* samples, int32_t size,
                                        int32_t rate, int32_t bytesPerSample, int32_t channels);

/** Starts sound on the next effect voice (taking it over when all are busy);
    volume 0.0 .. 1.0, pan -1.0 (left) .. 1.0 (right), clamped. The result is
    the voice number, or -1 ("MP_PlaySound: no sound!" for a null sound). */
NUV_EXPORT int32_t MP_PlaySound(MP_Player* player, Nuv_Sound sound, float volume, float pan);
/** As MP_PlaySound; callback(data) runs once when that voice stops. */
NUV_EXPORT int32_t MP_PlaySoundCB(MP_Player* player, Nuv_Sound sound, float volume, float pan,
                                  MP_SoundDoneFunc callback, void* data);
/** Stops sound on voice; voice -1 stops it on every effect voice. */
NUV_EXPORT void MP_StopSound(MP_Player* player, Nuv_Sound sound, int32_t voice);
/** Stops the sound everywhere; the record stays until the player goes. */
NUV_EXPORT void MP_DeleteSound(MP_Player* player, Nuv_Sound sound);

/** Stops the current song, then loads the module image (copied: the image
    stays the caller's) and starts it from the beginning; 1 when it plays,
    else 0 (silence follows). The song start silences the sounding effects
    without their callbacks; the one-shots among them are spent. A song
    falls silent once it passes the end of its order list. */
NUV_EXPORT int32_t MP_PlaySongMEM(MP_Player* player, const void* image, int32_t length);
/** As MP_PlaySongMEM, for the module file at path. */
NUV_EXPORT int32_t MP_PlaySong(MP_Player* player, const char* path);
/** Stops and frees the current song, if any. */
NUV_EXPORT void MP_StopSong(MP_Player* player);
/** 1 while the current song has not passed the end of its order list (a song
    plays once; start it again to loop). It takes no lock and the game cannot
    take the mixer's: the answer is a hint. Call it from the thread that
    plays the songs. */
NUV_EXPORT int32_t MP_Playing(MP_Player* player);
/** Music volume 0.0 .. 1.0 (clamped); takes effect on the sounding music
    voices at once and stays for later songs. Effects keep their volume. */
NUV_EXPORT void MP_SetSongVolume(MP_Player* player, float volume);

/** @} */

/** @name Sound effects
    All need the module mixer; without it they fail quietly. A sound belongs
    to the engine until the mixer is deleted. Sounds are made from 8- and
    16-bit PCM only (a stereo one plays its left channel).

    Limits: libmikmod holds at most 384 loaded samples, sounds and the
    current song's instruments together, and a sound keeps its sample until
    the mixer is deleted (Nuv_SoundDelete only stops it; a one-shot's sample
    goes when it ends). Load each sound once and keep its handle, or delete
    the mixer and create it again to free them all. When the samples run
    out, one line says so and every later sound and song load fails.
    @{ */
/** A sound from a WAV file; null when unreadable or unusable. The file is
    read before the stream's lock is taken. */
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromFile(const char* path);
/** A sound from a WAV image; the samples are copied, so the image may go
    after the call (a stereo image is reduced to its left channel in place).
    Every Nuv_SoundCreate* copies the samples without holding up the mixing:
    only the sound's making waits for the stream's lock. */
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromMEM(void* image, int32_t length);
/** A sound from a sound buffer, copied: the buffer may be deleted right
    after. Buffers of 16-bit samples play as 16-bit, of 8-bit ones as
    unsigned 8-bit; any other width, and a null buffer (a WAV reader's
    refusal), give null. A stereo buffer plays its left channel. */
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromSoundBuffer(const Nuv_SoundBuffer* buffer);
/** Plays sound once with volume 0.0 .. 1.0 and pan -1.0 (left) .. 1.0 (right),
    both clamped; returns the voice, or -1 (no mixer, null sound). A one-shot
    sound (oneShot non-zero) is disposed of when its voice ends; the handle
    is spent afterwards: starting it again plays silence until a sound
    loaded later takes over its record, and then plays that sound. Never
    start a spent handle. */
NUV_EXPORT int32_t Nuv_SoundStart(Nuv_Sound sound, float volume, float pan, int32_t oneShot);
/** Does nothing: the samples stay loaded until the mixer is deleted, and the
    sound can still be started. */
NUV_EXPORT void Nuv_SoundDelete(Nuv_Sound sound);

/** Kept so that games written against them link; they do nothing
    (Nuv_SoundIsPlaying answers 0, even while the sound is audible). */
NUV_EXPORT void Nuv_SoundStop(Nuv_Sound sound);
NUV_EXPORT int32_t Nuv_SoundIsPlaying(Nuv_Sound sound);
NUV_EXPORT void Nuv_SoundSetVolume(Nuv_Sound sound, float volume);
NUV_EXPORT void Nuv_SoundSetLooping(Nuv_Sound sound, int32_t looping);
NUV_EXPORT void Nuv_SoundSetSamplingRate(Nuv_Sound sound, int32_t rate);
/** The mixing rate, 44100, with or without a mixer. */
NUV_EXPORT int32_t Nuv_SoundGetSamplingRate(void);
/** Prints "you're using the wrong one!" and returns null. */
NUV_EXPORT void* Nuv_SoundFileCreate(const char* path);
/** Do nothing. */
NUV_EXPORT void Nuv_SoundFileDelete(void* soundFile);
NUV_EXPORT void Nuv_SoundFileStart(void* soundFile);
NUV_EXPORT void Nuv_SoundFileStop(void* soundFile);

/** @} */

/** @name Module music and the audio chain
    Create the mixer once, near the start of the game, and delete it at the
    end, while no other thread uses the sound interface.
    @{ */
/** Creates the player with effectVoices voices for sounds and the stream
    that plays it (Nuv_SoundStreamCreate); returns the player, which MP_Playing
    accepts, or null without a sound device ("snd_pcm_open failed: ...").
    A mixer that exists already is returned as it is; null as well when
    memory runs out or the streaming thread cannot be started. The stream's
    refused
    configuration ends the process with status 1 on Linux (see
    Nuv_SoundStreamCreate). */
NUV_EXPORT MP_Player* Nuv_ModMixerCreate(int32_t effectVoices);
/** Stops the stream (playing out what the device holds) and frees the
    player, its song and every sound; sound calls then fail quietly. Safe
    while hooks make sound calls: a call already under way finishes first,
    later ones find no mixer. */
NUV_EXPORT void Nuv_ModMixerDelete(void);
/** Plays the module file at path (XM, S3M, MOD, MTM, STM, MED, ULT, 669,
    UNI) once through, replacing the current song; 1 when it plays. 0 when
    the file cannot be opened (the current song goes on) or loaded (the
    current song has been stopped). */
NUV_EXPORT uint8_t Nuv_ModMixerSongPlayFile(const char* path);
/** As Nuv_ModMixerSongPlayFile, from a module image of length bytes; the
    engine copies what it needs, so the image may go after the call. */
NUV_EXPORT uint8_t Nuv_ModMixerSongPlayMEM(const void* image, int32_t length);
/** Music volume 0.0 .. 1.0 (clamped), at once and for later songs. */
NUV_EXPORT void Nuv_ModMixerSongVolumeSet(float volume);
/** @} */

NUV_END_C

/* These two are exported with C++ names: C cannot call them. */
#ifdef __cplusplus
/** The one-shot completion callback: stops every other voice playing the
    sound, whose samples are gone. Runs inside an engine call, with the
    stream's lock held. C++ only (exported with its C++ name). */
NUV_EXPORT void Nuv_SoundDeleteCB(void* sound);
/** Stops and frees the current song; effects go on. Any thread. C++ only
    (exported with its C++ name). */
NUV_EXPORT void Nuv_ModMixerSongDelete();
#endif

#endif
