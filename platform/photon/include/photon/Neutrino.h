#ifndef NUV_PLATFORM_NEUTRINO_H
#define NUV_PLATFORM_NEUTRINO_H

/* The Neutrino calls of the stand-in layer: synchronous messages to the
   process's own channel, and the path of the running program. */

#include <stddef.h>

#include "photon/Photon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sends sbytes of smsg over connection coid and blocks until the receiver
   replies; up to rbytes of the reply are copied to rmsg. Returns the
   status the receiver passed to MsgReply, or -1 with errno set: EBADF for
   an unknown connection, EDEADLK when called on the loop's own thread
   (which would wait for itself), ENOSYS when no input handler answered. */
NUV_PHOTON_API int MsgSend(int coid, const void* smsg, size_t sbytes, void* rmsg, size_t rbytes);

/* Answers the message rcvid: its sender returns status with bytes of msg.
   Returns 0, or -1 (ESRCH) when rcvid waits for no reply. */
NUV_PHOTON_API int MsgReply(int rcvid, long status, const void* msg, size_t bytes);

/* Copies the path by which the running program was started (relative when
   it was started by a relative path) into buffer, which holds PATH_MAX
   bytes, and returns buffer; null when the path is not known or too long. */
NUV_PHOTON_API char* _cmdname(char* buffer);

#ifdef __cplusplus
}
#endif

#endif
