#ifndef NUV_CORE_THREADNAME_H
#define NUV_CORE_THREADNAME_H

#include <cstdio>
#include <pthread.h>

/* Room for a thread name as the kernel keeps it: 15 characters. */
constexpr int Nuv_ThreadNameSize = 16;

/* Names the calling thread for ps -L and debuggers; a longer name is cut
   rather than refused. A thread names itself, so that nobody sees it
   unnamed once it runs. */
inline void Nuv_NameThisThread(const char* name) {
    char kept[Nuv_ThreadNameSize];
    std::snprintf(kept, sizeof kept, "%s", name);
    pthread_setname_np(pthread_self(), kept);
}

#endif
