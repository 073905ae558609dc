// Threads of the Photon deliverable. Every thread the library starts has a
// record in the thread list while it runs; when the last one ends, so does
// the process, with status 0. Nuv_ThreadExit jumps back into the start
// routine, so that the ending goes through that same bookkeeping.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

#include "NuvLib/Core.h"
#include "core/Process.h"
#include "core/ThreadTable.h"
#include "qnx/Thread.h"

namespace {

pthread_mutex_t listLock = PTHREAD_MUTEX_INITIALIZER;
// Of Nuv_ThreadRecord, under listLock. Never destroyed: it ends the
// process while threads still use it.
Nuv_List& Nuv_ThreadList = *new Nuv_List(10);

void* Nuv_ThreadStart(void* argument) {
    auto* record = static_cast<Nuv_ThreadRecord*>(argument);
    pthread_mutex_lock(&listLock);
    record->thread = pthread_self();
    pthread_mutex_unlock(&listLock);
    // Written between the jump point and a jump back to it.
    volatile int32_t result = 0;
    if (sigsetjmp(record->jumpbuf, 1) == 0)
        result = record->func(record->arg);
    pthread_mutex_lock(&listLock);
    Nuv_ThreadList.RemoveItem(record);
    std::free(record);
    if (Nuv_ThreadList.IsEmpty())
        // Held, so that no spawn slips in between.
        Nuv_ExitProcess(0);
    pthread_mutex_unlock(&listLock);
    return reinterpret_cast<void*>(intptr_t(result));
}

} // namespace

// The record joins the list before the thread starts rather than as its
// first act: a spawner that ends at once would otherwise find the list
// empty and end the process before its new thread was counted.
Nuv_ThreadHandle Nuv_ThreadSpawn(Nuv_ThreadFunc fn, const char*, void* arg) {
    // Without a function the thread would have nothing to run.
    auto* record =
        fn ? static_cast<Nuv_ThreadRecord*>(std::calloc(1, sizeof(Nuv_ThreadRecord))) : nullptr;
    Nuv_ThreadHandle handle = 0;
    if (record != nullptr) {
        record->func = fn;
        record->arg = arg;
        pthread_mutex_lock(&listLock);
        int32_t before = Nuv_ThreadList.CountItems();
        Nuv_ThreadList.AddItem(record);
        bool listed = Nuv_ThreadList.CountItems() > before;
        pthread_mutex_unlock(&listLock);
        if (listed)
            handle = Nuv_ThreadCreate(Nuv_ThreadStart, record);
        if (handle == 0) {
            pthread_mutex_lock(&listLock);
            Nuv_ThreadList.RemoveItem(record);
            pthread_mutex_unlock(&listLock);
            std::free(record);
        }
    }
    if (handle == 0)
        std::printf("Error in Nuv_ThreadSpawn\n");
    return handle;
}

// Frames between the jump point and this call are left without running
// their destructors, as with any long jump: a thread that ends this way
// must not hold objects that need them.
void Nuv_ThreadExit(int32_t) {
    pthread_t self = pthread_self();
    pthread_mutex_lock(&listLock);
    for (int32_t i = 0; i < Nuv_ThreadList.CountItems(); ++i) {
        auto* record = static_cast<Nuv_ThreadRecord*>(Nuv_ThreadList.ItemAt(i));
        if (pthread_equal(record->thread, self)) {
            pthread_mutex_unlock(&listLock);
            siglongjmp(record->jumpbuf, 1);
        }
    }
    pthread_mutex_unlock(&listLock);
    std::printf("Couldn't find thread!\n");
    Nuv_Debugger("test");
}
