#ifndef NUV_SOUND_ALSA_PCMDEVICE_H
#define NUV_SOUND_ALSA_PCMDEVICE_H

// The playback-channel call set the sound stream is written against: open,
// info, params, prepare, setup, status, write, flush, close and strerror.
// Each platform supplies one implementation (alsa-lib on Linux); the stream
// logic in SoundStream.cpp is shared. Results follow the C convention of
// those calls: negative is an error code that PcmStrError can print.

#include <stdint.h>

namespace nuv {

struct PcmHandle;

// Channel parameters. Every channel is set up for signed 16-bit
// little-endian samples, voices interleaved frame by frame, started once
// all its fragments are filled and stopped when it runs dry (an underrun);
// each implementation states those in its own numbering.
struct PcmParams {
    int32_t rate;
    int32_t voices;
    int32_t fragmentSize;       // bytes
    int32_t fragmentsMinFree;   // free fragments that wake a blocked writer
    int32_t fragmentsMaxQueued; // filled fragments the device holds at most
};

// Channel state codes, the same on every platform.
enum : int32_t {
    kPcmStateNotReady = 0,
    kPcmStateReady = 1, // stopped, to be prepared again
    kPcmStatePrepared = 2,
    kPcmStateRunning = 3,
    kPcmStateUnderrun = 4, // stopped by an underrun, to be prepared again
    kPcmStatePaused = 10,
    kPcmStateError = 10000,
};

struct PcmStatus {
    int32_t state;
    uint32_t bytesProcessed; // since playback started
};

// What differs between the platforms beyond the calls themselves.
struct PcmPlatform {
    bool printsProgress;          // the progress lines of creation and deletion
    bool setupFailureEndsProcess; // otherwise creation returns null
    // Turns the platform's own conversion plugins off after the info call;
    // null where the platform has no such call.
    int (*disablePlugins)(PcmHandle* handle);
};

const PcmPlatform& PcmGetPlatform();

// Opens the user's default playback device, blocking mode.
int PcmOpen(PcmHandle** handle);
int PcmInfo(PcmHandle* handle);
int PcmSetParams(PcmHandle* handle, const PcmParams& params);
int PcmPrepare(PcmHandle* handle);
int PcmSetup(PcmHandle* handle);
int PcmGetStatus(PcmHandle* handle, PcmStatus* status);
// Returns the bytes accepted, or an error code; blocks while the queue is full.
int32_t PcmWrite(PcmHandle* handle, const void* buffer, int32_t bytes);
// Plays what is queued, then stops the channel.
int PcmFlush(PcmHandle* handle);
int PcmClose(PcmHandle* handle);
const char* PcmStrError(int error);

} // namespace nuv

#endif
