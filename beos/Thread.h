#ifndef NUV_BEOS_THREAD_H
#define NUV_BEOS_THREAD_H

#include <OS.h>
#include <setjmp.h>
#include <stdint.h>

#include "NuvLib/Core.h"

/* One per thread Nuv_ThreadSpawn starts, in the thread list while the
   thread runs; Nuv_ThreadExit jumps back through jumpbuf. */
struct Nuv_ThreadRecord {
    thread_id thread;
    sigjmp_buf jumpbuf;
    Nuv_ThreadFunc func;
    void* arg;
};

/* The start routine of every thread Nuv_ThreadSpawn starts; record is its
   Nuv_ThreadRecord. Returns the thread's result. */
NUV_EXTERN_C NUV_EXPORT int32_t Nuv_ThreadStart(void* record);

#endif
