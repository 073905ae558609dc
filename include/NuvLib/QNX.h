#ifndef NUVLIB_QNX_H
#define NUVLIB_QNX_H

/* What only the QNX deliverable has: the Photon entry's globals, the
   request handler, the directory change, and the stubs QNX games expect. */

#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "NuvLib/Export.h"

NUV_BEGIN_C

typedef struct PtAppContext* PtAppContext_t;

/* The Photon application context, set by Nuv_Main. */
NUV_EXPORT extern PtAppContext_t Nuv_App;
/* The connection over which "MainThread" sends screen requests to the
   Photon thread; 0 until the game's thread is attached. */
NUV_EXPORT extern int32_t Nuv_coid;
/* The Photon thread: the thread that last ran Nuv_msg_handler (Nuv_Main's
   own thread from the start). Read it atomically. */
NUV_EXPORT extern pthread_t Nuv_msg_thread;

/* Start routine of "MainThread": attaches the thread to Photon and runs
   the game's main function with Nuv_Main's arguments; returns its result.
   The game's main returning ends the process with status 0 once no other
   library thread runs (the result is not the exit status). */
NUV_EXPORT int32_t Nuv_MainTask(void* argument);
/* The Photon input handler for screen requests; runs on the Photon thread
   and returns what MsgReply returns. Not for the game to call. */
NUV_EXPORT int32_t Nuv_msg_handler(void* data, int rcvid, void* message, size_t size);

/* Prints "Change dir to '<path>'" and makes path the current directory;
   false when that fails. */
NUV_EXPORT bool Nuv_DirectoryChange(const char* path);
/* Unimplemented: prints so, leaves map alone and returns false. */
NUV_EXPORT bool Nuv_KeyGetMap(uint8_t* map);

NUV_END_C

#ifdef __cplusplus
/* Prints "Nuv_Alert" and ends the process with status 0; never returns. */
NUV_EXPORT int Nuv_Alert(const char* text, ...);
/* Print "<name> '<file>' not implemented" and end the process with status
   0; never return. The forms with argument types (Core.h) report -1. */
NUV_EXPORT int Nuv_ImageFileGetInfo(const char* file, ...);
NUV_EXPORT int Nuv_ImageFileLoad(const char* file, ...);
#endif

#endif
