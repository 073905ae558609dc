#ifndef NUV_PLATFORM_PHOTON_H
#define NUV_PLATFORM_PHOTON_H

/* The Photon application calls of the stand-in layer: the application
   context, the event loop on the thread that runs it, input handlers for the
   process's own messages, and the attachment of other threads.

   The loop serves one item at a time from one queue, in the order the items
   arrived: a message sent with MsgSend (Neutrino.h) goes to the input
   handler; an event posted through the control interface (Control.h) runs
   its function. So requests are handled between events, never during one. */

#include <stddef.h>
#include <sys/types.h>

#define NUV_PHOTON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The application context; one per process. */
typedef struct PtAppContext* PtAppContext_t;
/* A widget. The application widget that PtAppInit yields has no window. */
typedef struct PtWidget PtWidget_t;

/* One resource setting: a resource number, a value and, for flag
   resources, a mask (or a length). */
typedef struct PtArg {
    long type;
    long value;
    long len;
} PtArg_t;

/* An input handler: runs on the loop's thread for each message sent to the
   process's channel. rcvid identifies the sender for MsgReply; message is
   the loop's copy of what was sent (null when nothing was), size its length.
   The handler replies, or the sender is answered with -1. */
typedef int (*PtInputCallbackProc_t)(void* data, int rcvid, void* message, size_t size);
typedef struct PtInputId PtInputId_t;

/* Initialises the application on the calling thread, which becomes the
   loop's thread, and stores the context in *app. argc and argv are the
   process's arguments (not changed); nargs resources from args apply to
   the application widget. Returns that widget, or null on failure. */
NUV_PHOTON_API PtWidget_t* PtAppInit(PtAppContext_t* app, int* argc, char** argv, int nargs,
                                     const PtArg_t* args);

/* Runs handler for every message that process pid sends to this process's
   channel; pid must be this process. Returns null on failure. */
NUV_PHOTON_API PtInputId_t* PtAppAddInput(PtAppContext_t app, pid_t pid,
                                          PtInputCallbackProc_t handler, void* data);

/* The event loop: serves messages and events on the calling thread for the
   life of the process. Returns only when the control interface asks it to
   (PhCtlQuitLoop). */
NUV_PHOTON_API void PtMainLoop(void);

/* What PhReattach yields: the connection to the process's channel. */
typedef struct PhConnection {
    int coid;
} PhConnection_t;

/* Attaches the calling thread to Photon, so that it can send to the
   process's channel. reserved must be null. Null before PtAppInit. */
NUV_PHOTON_API PhConnection_t* PhReattach(void* reserved);

#ifdef __cplusplus
}
#endif

#endif
