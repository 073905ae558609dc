#ifndef NUV_BEOS_THREAD_H
#define NUV_BEOS_THREAD_H

#include <stdint.h>

#include "NuvLib/Export.h"

/* The start routine of every thread Nuv_ThreadSpawn starts; record is its
   Nuv_ThreadRecord. Returns the thread's result. */
NUV_EXTERN_C NUV_EXPORT int32_t Nuv_ThreadStart(void* record);

#endif
