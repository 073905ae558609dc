#ifndef NUV_PLATFORM_PHOTON_CONTROL_H
#define NUV_PLATFORM_PHOTON_CONTROL_H

/* The control interface of the stand-in layer, for tests and tools: what a
   real system would do by itself (deliver events, fail a call, starve the
   sound device) done on request. A deliverable never exports these. */

#include <stddef.h>

#include "photon/Photon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The next count calls of the named layer function fail, each as that call
   reports failure ("PtAppInit" and "PhReattach" yield null, "MsgSend" -1
   with EIO, the sound calls -EIO). Names: the functions' own, for example
   "PtAppAddInput" or "snd_pcm_plugin_params". count 0 cancels. Returns 0,
   or -1 when memory runs out. */
NUV_PHOTON_API int PhCtlFailCall(const char* call, int count);

/* Queues fn(arg) to run on the loop's thread as an event: after the items
   queued before it, before those queued after it. Returns 0, or -1 when
   memory runs out (fn is then never called). */
NUV_PHOTON_API int PhCtlPost(void (*fn)(void* arg), void* arg);

/* Makes PtMainLoop return once the items queued before have been served. */
NUV_PHOTON_API void PhCtlQuitLoop(void);

/* Called on the loop's thread with every message, before the input handler
   sees it; null removes it. */
typedef void (*PhCtlMessageObserver)(const void* message, size_t size, void* user);
NUV_PHOTON_API void PhCtlObserveMessages(PhCtlMessageObserver observer, void* user);

/* How many times MsgSend has been called in this process. */
NUV_PHOTON_API long PhCtlSendCount(void);

/* What _cmdname reports from now on; null goes back to the path the
   program was started by. */
NUV_PHOTON_API void PhCtlSetCmdname(const char* path);

/* Sound. The nth snd_pcm_plugin_write from now (1 for the next one) finds
   the device starved: it accepts nothing, and the channel stays in the
   underrun state until it is prepared again. 0 cancels. */
NUV_PHOTON_API void PhCtlForceUnderrunAtWrite(int n);

/* Every byte a playback channel accepts from now on is also written to a
   44100 Hz 16-bit stereo WAV file at path (replaced if it exists), whose
   header is brought up to date as it grows; null stops. The environment
   variable NUV_PHOTON_CAPTURE_WAV names such a file for the whole process.
   Returns 0, or -1 when the file cannot be created. */
NUV_PHOTON_API int PhCtlCaptureWav(const char* path);

#ifdef __cplusplus
}
#endif

#endif
