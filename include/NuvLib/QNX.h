#ifndef NUVLIB_QNX_H
#define NUVLIB_QNX_H

/* What only the QNX deliverable has: the Photon entry's globals, the
   request handler, the directory change, and the stubs QNX games expect.
   Include it beside <NuvLib.h> in a game built for QNX only. */

#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "NuvLib/Export.h"

#if !NUV_FOR_QNX
/* Linking NuvLib_QNX defines NUV_PLATFORM_QNX. */
#error "NuvLib/QNX.h is for games built with NUV_PLATFORM_QNX"
#endif

NUV_BEGIN_C

/** The Photon application context (opaque). */
typedef struct PtAppContext* PtAppContext_t;

/** The Photon application context, set by Nuv_Main before the game starts. */
NUV_EXPORT extern PtAppContext_t Nuv_App;
/** The connection over which "MainThread" sends screen requests to the
    Photon thread: set as "MainThread" starts, before the game's main runs;
    0 when the thread could not be attached (every request then answers 0). */
NUV_EXPORT extern int32_t Nuv_coid;
/** The Photon thread (the one that last ran Nuv_msg_handler), from Nuv_Main
    on. Written by that thread: read it atomically. */
NUV_EXPORT extern pthread_t Nuv_msg_thread;

/** Start routine of "MainThread", which Nuv_Main starts: attaches the
    thread to Photon and runs the game's main function with Nuv_Main's
    arguments; returns its result. When it returns and no other library
    thread runs, the process ends with status 0 (the result is not the exit
    status). Not for the game to call. */
NUV_EXPORT int32_t Nuv_MainTask(void* argument);
/** The Photon input handler for screen requests: runs on the Photon thread,
    does the request's work, replies to rcvid and returns what MsgReply
    returns. A missing message, one too short or a code of 14 or more is
    answered with 0. Not for the game to call. */
NUV_EXPORT int32_t Nuv_msg_handler(void* data, int rcvid, void* message, size_t size);

/** Prints "Change dir to '<path>'" and makes path the current directory;
    false when that fails. Any thread. */
NUV_EXPORT bool Nuv_DirectoryChange(const char* path);
/** Unimplemented on QNX: prints "Nuv_KeyGetMap: Unimplemented", leaves map
    alone and returns false. */
NUV_EXPORT bool Nuv_KeyGetMap(uint8_t* map);

NUV_END_C

#ifdef __cplusplus
/** Prints "Nuv_Alert" and ends the process with status 0; never returns.
    The four-argument form of Core.h only prints that it is unimplemented and
    returns 0. C++ only. */
NUV_EXPORT int Nuv_Alert(const char* text, ...);
/** Print "Nuv_ImageFileGetInfo '<file>' not implemented" (or Load) and end
    the process with status 1; never return. The forms with argument types
    (Core.h) print that they are unimplemented and return -1. C++ only. */
NUV_EXPORT int Nuv_ImageFileGetInfo(const char* file, ...);
NUV_EXPORT int Nuv_ImageFileLoad(const char* file, ...);
#endif

#endif
