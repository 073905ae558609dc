#ifndef NUVLIB_SOUNDSTREAM_H
#define NUVLIB_SOUNDSTREAM_H

/* PCM output stream, WAV readers and sound buffers. */
#include <stdint.h>
#include <stdio.h>

#include "NuvLib/Core.h"
#include "NuvLib/Export.h"

NUV_BEGIN_C

/* Fill callback: places up to `bytes` bytes of interleaved signed 16-bit
   little-endian stereo frames (left first, 44100 Hz) into `buffer` and
   returns how many it placed, from 0 to `bytes`. Runs on the streaming
   thread with the stream's lock held. */
typedef int32_t (*Nuv_SoundStreamFillFunc)(void* user, void* buffer, int32_t bytes);

/* A playing stream: a thread that keeps the PCM device fed from `fill`. */
typedef struct Nuv_SoundStream {
    void* device;                 /* the platform's device context, owned by the stream */
    Nuv_SoundStreamFillFunc fill; /* asked for every block */
    void* user;                   /* passed to fill as its first argument */
    uint8_t running;              /* 1 while the thread is to keep going */
    uint8_t runningPad[3];
    Nuv_Lock* lock; /* held exactly while fill runs */
} Nuv_SoundStream;

/* Opens the device for 44100 Hz signed 16-bit stereo whatever rate, bits
   and channels say, and starts the streaming thread; null when the device
   cannot be opened. */
NUV_EXPORT Nuv_SoundStream* Nuv_SoundStreamCreate(int32_t rate, int32_t bits, int32_t channels,
                                                  Nuv_SoundStreamFillFunc fill, void* user);
/* Stops the thread, plays out what the device holds, closes it and frees
   the stream. */
NUV_EXPORT void Nuv_SoundStreamDelete(Nuv_SoundStream* stream);

/* Raw PCM samples with what is needed to play them. */
typedef struct Nuv_SoundBuffer {
    uint32_t rate;    /* samples per second per channel */
    int32_t channels; /* interleaved channels */
    int32_t bits;     /* 8: unsigned samples, 16: signed little-endian */
    int32_t size;     /* bytes in data */
    void* data;       /* owned by the record */
} Nuv_SoundBuffer;

/* The WAV readers take the canonical 44-byte header only; null on anything
   else. The path and stream readers widen 8-bit samples to 16 bits, the
   memory reader keeps them as they are. The path and stream readers never
   read past the end of the file: when the data length in the header is
   larger, the buffer holds the samples that are there and `size` says how
   many bytes. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadFile(const char* path);
/* Leaves the stream positioned after the data read. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadFP(FILE* file);
/* image is a complete WAV file in memory: its header's data length must not
   exceed what follows the header. The image is only read. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundWAVLoadPtr(const void* image);
/* Copies size bytes of samples; the arguments are stored as passed. */
NUV_EXPORT Nuv_SoundBuffer* Nuv_SoundBufferCreate(const void* samples, int32_t size, int32_t rate,
                                                  int32_t channels, int32_t bits);
/* Releases the samples and the record; null is ignored. */
NUV_EXPORT void Nuv_SoundBufferDelete(Nuv_SoundBuffer* buffer);

NUV_END_C

#endif
