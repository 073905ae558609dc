#ifndef BEKITS_OS_H
#define BEKITS_OS_H

/* Kernel Kit: counting semaphores, threads created suspended, atomic
   addition, the system clock and the debugger. */

#include "SupportDefs.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32 sem_id;
typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;
typedef int32 (*thread_func)(void* data);

enum { B_OS_NAME_LENGTH = 32 };
enum { B_LOW_PRIORITY = 5, B_NORMAL_PRIORITY = 10, B_REAL_TIME_PRIORITY = 120 };

/* A semaphore with the given count; its name is for debugging. Negative
   on failure. */
BEKITS_EXPORT sem_id create_sem(int32 count, const char* name);
/* Waits until the count is positive and takes one; B_BAD_SEM_ID once the
   semaphore is deleted, also for a thread waiting on it then. */
BEKITS_EXPORT status_t acquire_sem(sem_id sem);
/* acquire_sem for count at once; with B_RELATIVE_TIMEOUT in flags it gives
   up with B_TIMED_OUT after timeout microseconds. */
enum { B_RELATIVE_TIMEOUT = 0x1 };
BEKITS_EXPORT status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
BEKITS_EXPORT status_t release_sem(sem_id sem);
BEKITS_EXPORT status_t delete_sem(sem_id sem);

/* Adds value to *target atomically and returns the value before. */
BEKITS_EXPORT int32 atomic_add(int32* target, int32 value);

/* A new thread, suspended until resume_thread; negative on failure. */
BEKITS_EXPORT thread_id spawn_thread(thread_func func, const char* name, int32 priority,
                                     void* data);
BEKITS_EXPORT status_t resume_thread(thread_id thread);
/* Waits for the thread's end (resuming it if it was never resumed) and
   stores its result. B_BAD_THREAD_ID for an id that names no thread, one
   already waited for, or the caller itself. */
BEKITS_EXPORT status_t wait_for_thread(thread_id thread, status_t* result);
/* The id of the thread of that name, or the caller's for a null name;
   threads the layer did not start get an id when they first ask. */
BEKITS_EXPORT thread_id find_thread(const char* name);

/* Microseconds since the layer started. */
BEKITS_EXPORT bigtime_t system_time(void);
BEKITS_EXPORT status_t snooze(bigtime_t microseconds);

/* Stops the program in the system debugger with the message; returns when
   the program is continued from there. */
BEKITS_EXPORT void debugger(const char* message);

#ifdef __cplusplus
}
#endif

#endif
