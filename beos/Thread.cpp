// Library threads: each one's record is in the thread list while it runs,
// and the application quits when the list becomes empty. Nuv_ThreadExit
// jumps back into the start routine, so that the bookkeeping always
// happens.

#include <Application.h>
#include <List.h>
#include <Locker.h>
#include <OS.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "NuvLib/Core.h"
#include "beos/NuvApplication.h"
#include "beos/Thread.h"

namespace {

// Kept for the life of the process: threads still running when it exits
// may use them.
BList& Nuv_ThreadList = *new BList(20);
BLocker& threadListLock = *new BLocker("Nuv_ThreadList");

} // namespace

// The record joins the list before the thread runs rather than as its
// first step: a thread that starts another and returns at once would
// otherwise leave the list empty in between, and the application would
// quit with the new thread about to run.
Nuv_ThreadHandle Nuv_ThreadSpawn(Nuv_ThreadFunc fn, const char* name, void* arg) {
    // Without a function the thread would have nothing to run.
    auto* record =
        fn ? static_cast<Nuv_ThreadRecord*>(std::malloc(sizeof(Nuv_ThreadRecord))) : nullptr;
    bool listed = false;
    if (record != nullptr) {
        record->thread = -1;
        record->func = fn;
        record->arg = arg;
        threadListLock.Lock();
        listed = Nuv_ThreadList.AddItem(record);
        threadListLock.Unlock();
    }
    if (listed) {
        thread_id thread = spawn_thread(Nuv_ThreadStart, name, B_NORMAL_PRIORITY, record);
        threadListLock.Lock();
        record->thread = thread;
        threadListLock.Unlock();
        if (thread >= 0 && resume_thread(thread) == B_OK)
            return thread;
        // A thread that never runs must not keep the application alive.
        threadListLock.Lock();
        Nuv_ThreadList.RemoveItem(record);
        threadListLock.Unlock();
    }
    std::free(record);
    std::printf("ACK! error resuming thread!\n");
    return 0;
}

int32_t Nuv_ThreadStart(void* argument) {
    if (argument == nullptr)
        return 0;
    auto* record = static_cast<Nuv_ThreadRecord*>(argument);
    // Set on the direct path only; volatile, as it lives across the jump.
    volatile int32_t result = 0;
    if (sigsetjmp(record->jumpbuf, 0) == 0)
        result = record->func(record->arg);
    if (record->func == Nuv_Application::sThread)
        Nuv_Application::GameEnded();
    threadListLock.Lock();
    Nuv_ThreadList.RemoveItem(record);
    bool last = Nuv_ThreadList.IsEmpty();
    threadListLock.Unlock();
    std::free(record);
    if (last && be_app != nullptr) {
        // Set before the request is posted, so that the loop sees it.
        static_cast<Nuv_Application*>(be_app)->quitAllowed = 1;
        be_app->PostMessage(B_QUIT_REQUESTED);
    }
    return result;
}

void Nuv_ThreadExit(int32_t) {
    thread_id self = find_thread(nullptr);
    Nuv_ThreadRecord* found = nullptr;
    threadListLock.Lock();
    for (int32 i = 0; found == nullptr && i < Nuv_ThreadList.CountItems(); ++i) {
        auto* record = static_cast<Nuv_ThreadRecord*>(Nuv_ThreadList.ItemAt(i));
        if (record->thread == self)
            found = record;
    }
    threadListLock.Unlock();
    if (found != nullptr)
        siglongjmp(found->jumpbuf, 1);
    std::printf("Couldn't find thread!\n");
    Nuv_Debugger("test");
}

// -1 when the wait fails: an id that names no thread, one already waited
// for, or the caller itself.
int32_t Nuv_ThreadWait(Nuv_ThreadHandle thread) {
    status_t result;
    if (wait_for_thread(thread, &result) != B_OK)
        return -1;
    return result;
}
