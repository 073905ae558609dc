#ifndef NUVLIB_SOUNDENGINE_H
#define NUVLIB_SOUNDENGINE_H

/* Sound engine, sound effects and module music. */
#include <stdint.h>

#include "NuvLib/Export.h"
#include "NuvLib/SoundStream.h"

NUV_BEGIN_C

/* The engine's player: libmikmod's state for the process. At most one
   exists at a time; it is also the handle Nuv_ModMixerCreate returns. */
typedef struct MP_Player MP_Player;

/* A sound effect: a libmikmod sample record made by one of the load
   functions. It stays valid until its player is deleted. */
typedef struct SAMPLE* Nuv_Sound;

/* Completion callback of a voice: runs once when the voice stops, after the
   mixer's copy of the sound's samples has been released. */
typedef void (*MP_SoundDoneFunc)(void* data);

/* Engine facade. Every call but MP_CreatePlayer and MP_DeletePlayer is made
   with the stream's lock held; the facade itself takes no lock. */

/* mask selects module loaders: 1 UNI, 2 XM, 4 S3M, 8 MOD, 16 MTM, 32 STM,
   64 MED, 128 ULT, 256 669; -1 for all. */
NUV_EXPORT MP_Player* MP_CreatePlayer(int32_t mask, int32_t effectVoices);
/* No mixing may be going on or follow; frees the player, its song and its
   sounds. */
NUV_EXPORT void MP_DeletePlayer(MP_Player* player);
/* The fill callback of the module mixer's stream; player is the MP_Player.
   Always fills the whole buffer and returns bytes. */
NUV_EXPORT int32_t MP_ReadBuffer(void* player, void* buffer, int32_t bytes);

/* Sounds from WAV files or images (stereo is reduced to its left channel,
   in the image itself) and from raw PCM: null when unusable. */
NUV_EXPORT Nuv_Sound MP_LoadSoundFile(MP_Player* player, const char* path);
NUV_EXPORT Nuv_Sound MP_LoadSoundMEM(MP_Player* player, void* image, int32_t length);
NUV_EXPORT Nuv_Sound MP_LoadSoundBuffer(MP_Player* player, const void* samples, int32_t size,
                                        int32_t rate, int32_t bytesPerSample, int32_t channels);

/* volume 0.0 .. 1.0, pan -1.0 (left) .. 1.0 (right), clamped. The result is
   the voice number the sound plays on, or -1. */
NUV_EXPORT int32_t MP_PlaySound(MP_Player* player, Nuv_Sound sound, float volume, float pan);
NUV_EXPORT int32_t MP_PlaySoundCB(MP_Player* player, Nuv_Sound sound, float volume, float pan,
                                  MP_SoundDoneFunc callback, void* data);
/* voice -1 stops the sound on every effect voice. */
NUV_EXPORT void MP_StopSound(MP_Player* player, Nuv_Sound sound, int32_t voice);
/* Stops the sound everywhere; the record stays until the player goes. */
NUV_EXPORT void MP_DeleteSound(MP_Player* player, Nuv_Sound sound);

/* 1 when the song plays, else 0; the current song is stopped first. */
NUV_EXPORT int32_t MP_PlaySongMEM(MP_Player* player, const void* image, int32_t length);
NUV_EXPORT int32_t MP_PlaySong(MP_Player* player, const char* path);
NUV_EXPORT void MP_StopSong(MP_Player* player);
/* 1 while the current song has not passed the end of its order list. */
NUV_EXPORT int32_t MP_Playing(MP_Player* player);
/* 0.0 .. 1.0; takes effect on the sounding music voices at once. */
NUV_EXPORT void MP_SetSongVolume(MP_Player* player, float volume);

/* Sound effects. All need the module mixer; without it they fail quietly. */
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromFile(const char* path);
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromMEM(void* image, int32_t length);
NUV_EXPORT Nuv_Sound Nuv_SoundCreateFromSoundBuffer(const Nuv_SoundBuffer* buffer);
/* A one-shot sound (oneShot non-zero) is disposed of when its voice ends;
   the handle is spent afterwards and starting it again plays silence. */
NUV_EXPORT int32_t Nuv_SoundStart(Nuv_Sound sound, float volume, float pan, int32_t oneShot);
NUV_EXPORT void Nuv_SoundDelete(Nuv_Sound sound);

/* Kept so that games written against them link; they do nothing. */
NUV_EXPORT void Nuv_SoundStop(Nuv_Sound sound);
NUV_EXPORT int32_t Nuv_SoundIsPlaying(Nuv_Sound sound);
NUV_EXPORT void Nuv_SoundSetVolume(Nuv_Sound sound, float volume);
NUV_EXPORT void Nuv_SoundSetLooping(Nuv_Sound sound, int32_t looping);
NUV_EXPORT void Nuv_SoundSetSamplingRate(Nuv_Sound sound, int32_t rate);
/* The mixing rate, 44100. */
NUV_EXPORT int32_t Nuv_SoundGetSamplingRate(void);
NUV_EXPORT void* Nuv_SoundFileCreate(const char* path);
NUV_EXPORT void Nuv_SoundFileDelete(void* soundFile);
NUV_EXPORT void Nuv_SoundFileStart(void* soundFile);
NUV_EXPORT void Nuv_SoundFileStop(void* soundFile);

/* Module music, and the set-up of the whole audio chain: create the mixer
   once, near the start of the game, and delete it at the end, while no
   other thread uses the sound interface. */
NUV_EXPORT MP_Player* Nuv_ModMixerCreate(int32_t effectVoices);
NUV_EXPORT void Nuv_ModMixerDelete(void);
NUV_EXPORT uint8_t Nuv_ModMixerSongPlayFile(const char* path);
NUV_EXPORT uint8_t Nuv_ModMixerSongPlayMEM(const void* image, int32_t length);
NUV_EXPORT void Nuv_ModMixerSongVolumeSet(float volume);

NUV_END_C

#ifdef __cplusplus
/* The one-shot completion callback: stops every other voice playing the
   sound, whose samples are gone. Runs with the stream's lock held. */
NUV_EXPORT void Nuv_SoundDeleteCB(void* sound);
/* Stops and frees the current song. */
NUV_EXPORT void Nuv_ModMixerSongDelete();
#endif

#endif
