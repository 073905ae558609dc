#ifndef NUV_CORE_THREADTABLE_H
#define NUV_CORE_THREADTABLE_H

#include "NuvLib/Core.h"

// Starts a POSIX thread, with default attributes, that runs start(record),
// and gives it a handle for Nuv_ThreadWait. 0 when either fails; then
// nothing runs and record is the caller's again.
Nuv_ThreadHandle Nuv_ThreadCreate(void* (*start)(void*), void* record);

// Lets a thread that nobody will wait for release its resources as it ends;
// its handle is no longer valid.
void Nuv_ThreadDetach(Nuv_ThreadHandle handle);

#endif
