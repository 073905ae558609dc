#ifndef NUV_QNX_THREAD_H
#define NUV_QNX_THREAD_H

#include <pthread.h>
#include <setjmp.h>

#include "NuvLib/Core.h"

// One per thread Nuv_ThreadSpawn starts, in the thread list while the
// thread runs; Nuv_ThreadExit jumps back through jumpbuf.
struct Nuv_ThreadRecord {
    pthread_t thread; // set by the thread itself as it starts
    sigjmp_buf jumpbuf;
    Nuv_ThreadFunc func;
    void* arg;
};

#endif
