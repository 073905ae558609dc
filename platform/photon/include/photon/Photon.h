#ifndef NUV_PLATFORM_PHOTON_H
#define NUV_PLATFORM_PHOTON_H

/* The Photon application calls of the stand-in layer: the application
   context, the event loop on the thread that runs it, input handlers for the
   process's own messages, the library lock, and the attachment of other
   threads.

   The loop serves one item at a time from one queue, in the order the items
   arrived: a message sent with MsgSend (Neutrino.h) goes to the chain of
   input handlers; an event posted through the control interface (Control.h)
   runs its function.

   Photon functions are not thread-safe. The thread that called PtAppInit
   holds the library, except while PtMainLoop waits for the next item; any
   other thread takes it with PtEnter and gives it back with PtLeave. A
   Photon call (Pt, Ph, Pg and Pd functions, PhReattach aside) from a thread
   that does not hold the library prints a line naming the call and the
   thread on standard error and fails as that call reports failure. */

#include <stddef.h>
#include <sys/types.h>

#define NUV_PHOTON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The application context; one per process. Null stands for it. */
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

/* What callbacks and handlers return. Input handlers: Pt_CONTINUE passes
   the message on to the next handler of the chain; Pt_HALT takes it (no
   further handler sees it) and stays in the chain; Pt_END takes it and
   leaves the chain. */
#define Pt_CONTINUE 0
#define Pt_HALT 1
#define Pt_END 2

/* An input handler: runs on the loop's thread for each message sent to the
   process's channel by the process it was added for. rcvid identifies the
   sender for MsgReply; message is the loop's copy of what was sent (null
   when nothing was), size its length. When every handler passes a message
   on (or there is none), the sender is answered with -1 and ENOSYS. A
   handler that takes the message without replying leaves the sender waiting
   until MsgReply answers rcvid. */
typedef int PtInputCallbackProcF_t(void* data, int rcvid, void* message, size_t size);
typedef PtInputCallbackProcF_t* PtInputCallbackProc_t;
typedef struct PtInputId PtInputId_t;

/* Initialises the application on the calling thread, which becomes the
   Photon thread and holds the library, and stores the context in *app
   (when app is not null). argc and argv are the process's arguments (not
   changed); nargs resources from args apply to the application widget.
   Returns that widget, or null on failure. */
NUV_PHOTON_API PtWidget_t* PtAppInit(PtAppContext_t* app, int* argc, char** argv, int nargs,
                                     const PtArg_t* args);

/* Adds input_func to the end of the input chain for the messages that
   process pid sends to this process's channel; pid 0 takes the messages no
   handler of the sender's own pid took. app_context null is the default
   (the only) context. A negative pid (a pulse) is not stood in for.
   Returns the handler's identity, or null on failure. */
NUV_PHOTON_API PtInputId_t* PtAppAddInput(PtAppContext_t app_context, pid_t pid,
                                          PtInputCallbackProc_t input_func, void* data);

/* The event loop: serves messages and events on the calling thread for the
   life of the process, holding the library while it serves an item.
   Returns only when the control interface asks it to (PhCtlQuitLoop). */
NUV_PHOTON_API void PtMainLoop(void);

/* Flags of PtEnter and PtLeave; the layer keeps no event readers, so they
   change nothing but are checked. */
#define Pt_EVENT_PROCESS_ALLOW 0x1
#define Pt_EVENT_PROCESS_PREVENT 0x2
#define Pt_DELAY_EXIT 0x4

/* Takes the library for the calling thread, waiting while another thread
   holds it (the loop serving an item, or a thread inside PtEnter). Returns
   0, or a negative error: -EDEADLK when the caller already holds it (the
   lock is not recursive), -EINVAL for bad flags or before PtAppInit. */
NUV_PHOTON_API int PtEnter(int flags);
/* Gives the library back. Returns 0, or a negative error: -EINVAL for bad
   flags, -EPERM (with a line) when the caller does not hold it. */
NUV_PHOTON_API int PtLeave(int flags);

/* A Photon channel's control record. */
struct _Ph_ctrl {
    int coid; /* the connection to the channel, for MsgSend */
    int chid; /* the channel, which the loop receives on */
};

/* Makes channel Ph current for the calling thread and returns its control
   record; Ph null stands for the channel PtAppInit opened (the process's
   own). Null before PtAppInit, or for a record the layer did not make.
   Any thread may call it: it does not take the library. */
NUV_PHOTON_API struct _Ph_ctrl* PhReattach(struct _Ph_ctrl* Ph);

#ifdef __cplusplus
}
#endif

#endif
