#ifndef NUVLIB_SOUNDSTREAM_H
#define NUVLIB_SOUNDSTREAM_H

/** @file
    PCM output stream, WAV readers and sound buffers. A game normally needs
    only the buffers: Nuv_ModMixerCreate (NuvLib/SoundEngine.h) makes the
    one stream the library uses. */
#include <stdint.h>
#include <stdio.h>

#include "NuvLib/Core.h"
#include "NuvLib/Export.h"

NUV_BEGIN_C

/** Fill callback: places up to `bytes` bytes of interleaved signed 16-bit
    little-endian stereo frames (left first, 44100 Hz) into `buffer` and
    returns how many it placed, from 0 to `bytes` (other counts are cut to
    that range). Runs on the streaming thread with the stream's lock held,
    and must return well within the 23 ms a block of 4096 bytes lasts. */
typedef int32_t (*Nuv_SoundStreamFillFunc)(void* user, void* buffer, int32_t bytes);

/** A playing stream: a thread that keeps the PCM device fed from `fill`.
    The record belongs to the stream from Nuv_SoundStreamCreate to
    Nuv_SoundStreamDelete. */
typedef struct Nuv_SoundStream {
    void* device;                 /**< the platform's device context, owned by the stream */
    Nuv_SoundStreamFillFunc fill; /**< asked for every block */
    void* user;                   /**< passed to fill as its first argument */
    uint8_t running;              /**< 1 while the thread is to keep going */
    uint8_t runningPad[3];
    Nuv_Lock* lock; /**< held exactly while fill runs: take it to change what fill reads */
} Nuv_SoundStream;

/** Opens the PCM device (ALSA's "default" on Linux) for 44100 Hz signed
    16-bit stereo, whatever rate, bits and channels say, and starts the
    streaming thread ("qstreamer"), which calls fill for every 4096-byte
    block and writes it out; the blocking write paces it. On a device that
    never blocks (ALSA's null device, a file) and one that stops taking
    blocks (a sound server gone) the thread keeps the playing rate itself,
    so fill is still called at that rate. A lost device is reported once and
    opened afresh every 2 seconds until it can be, and the stream plays on
    it again. Returns the stream,
    owned by the caller until Nuv_SoundStreamDelete; null when the device
    cannot be opened ("snd_pcm_open failed: <reason>"), the streaming thread
    cannot be started ("pthread_create failed: <reason>" on standard error,
    the device closed again), memory ran out, or fill is null
    ("Nuv_SoundStreamCreate: no fill function"; BeOS: "Couldn't start sound
    streamer").

    Linux: when the device refuses the configuration (a line
    "snd_pcm_plugin_info failed: ...", "snd_pcm_plugin_params failed: ..." or
    "snd_pcm_plugin_setup failed: ..." on standard error) the process ends
    with status 1. QNX returns null instead. BeOS uses the platform's
    streaming sound. */
NUV_EXPORT Nuv_SoundStream* Nuv_SoundStreamCreate(int32_t rate, int32_t bits, int32_t channels,
                                                  Nuv_SoundStreamFillFunc fill, void* user);
/** Stops and joins the streaming thread (waiting for at most one fill and one
    write), plays out what the device holds, closes it and frees the stream;
    null is ignored. fill is never called once this returns. Call it from the
    thread that created the stream, never from fill. */
NUV_EXPORT void Nuv_SoundStreamDelete(Nuv_SoundStream* stream);

/** Raw PCM samples with what is needed to play them. The game owns a buffer
    from its creation to Nuv_SoundBufferDelete; sounds made from it copy the
    samples. */
typedef struct Nuv_SoundBuffer {
    uint32_t rate;    /**< samples per second per channel */
    int32_t channels; /**< interleaved channels */
    int32_t bits;     /**< 8: unsigned samples, 16: signed little-endian */
    int32_t size;     /**< bytes in data */
    void* data;       /**< owned by the record */
} Nuv_SoundBuffer;

/** @name WAV readers
    They take the canonical 44-byte header only and return a new buffer, or
    null on anything else (or when memory runs out). The path and stream
    readers widen 8-bit samples to 16 bits, the memory reader keeps them as
    they are. The path and stream readers never read past the end of the
    file: when the data length in the header is larger, the buffer holds the
    samples that are there and `size` says how many bytes. Any thread.
    @{ */
/** Reads the WAV file at path. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadFile(const char* path);
/** Reads a WAV file from the caller's open stream, from its current position,
    and leaves it positioned after the data read. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadFP(FILE* file);
/** image is a complete WAV file in memory: its header's data length must not
    exceed what follows the header. The image is only read and stays the
    caller's. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadPtr(const void* image);
/** @} */

/** A new buffer holding a copy of size bytes of samples; the other arguments
    are stored as passed. Null when memory runs out. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundBufferCreate(const void* samples, int32_t size, int32_t rate,
                                                  int32_t channels, int32_t bits);
/** Releases the samples and the record; null is ignored. */
NUV_EXPORT void Nuv_SoundBufferDelete(Nuv_SoundBuffer* buffer);

NUV_END_C

#endif
