#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

#include "NuvLib/Core.h"
#include "core/ThreadTable.h"

// A pthread_t does not fit the 32-bit handle, so handles are small positive
// numbers, each mapped to its thread in a locked table from the spawn to the
// join.
namespace {

struct Entry {
    Nuv_ThreadHandle handle;
    pthread_t thread;
};

pthread_mutex_t tableLock = PTHREAD_MUTEX_INITIALIZER;
// Of Entry, under tableLock. Never destroyed: threads still running when the
// process exits keep their entries, which must not be left unreachable.
Nuv_List& table = *new Nuv_List(10);
Nuv_ThreadHandle lastHandle = 0;

int32_t Find(Nuv_ThreadHandle handle) {
    for (int32_t i = 0; i < table.CountItems(); ++i)
        if (static_cast<Entry*>(table.ItemAt(i))->handle == handle)
            return i;
    return -1;
}

// An entry under the next positive number not in use, wrapping past
// INT32_MAX to 1; null when it cannot be stored.
Entry* Reserve() {
    auto* entry = static_cast<Entry*>(std::malloc(sizeof(Entry)));
    if (entry == nullptr)
        return nullptr;
    do
        lastHandle = lastHandle == INT32_MAX ? 1 : lastHandle + 1;
    while (Find(lastHandle) >= 0);
    entry->handle = lastHandle;
    int32_t before = table.CountItems();
    table.AddItem(entry);
    if (table.CountItems() == before) {
        std::free(entry);
        return nullptr;
    }
    return entry;
}

} // namespace

Nuv_ThreadHandle Nuv_ThreadCreate(void* (*start)(void*), void* record) {
    // The entry comes first, so that a thread is never started without a
    // handle, and the table is held across the creation so that the handle
    // is filled in before anybody could wait for the thread.
    pthread_mutex_lock(&tableLock);
    Entry* entry = Reserve();
    Nuv_ThreadHandle handle = 0;
    if (entry != nullptr) {
        if (pthread_create(&entry->thread, nullptr, start, record) == 0) {
            handle = entry->handle;
        } else {
            table.RemoveItem(entry);
            std::free(entry);
        }
    }
    pthread_mutex_unlock(&tableLock);
    return handle;
}

void Nuv_ThreadDetach(Nuv_ThreadHandle handle) {
    pthread_mutex_lock(&tableLock);
    int32_t index = Find(handle);
    if (index >= 0) {
        auto* entry = static_cast<Entry*>(table.RemoveItem(index));
        pthread_detach(entry->thread);
        std::free(entry);
    }
    pthread_mutex_unlock(&tableLock);
}

// A handle that is unknown or already joined, a thread waiting for itself
// and a failed join all give -1, the library's usual failure value. A
// thread's own handle stays valid for others to wait on.
int32_t Nuv_ThreadWait(Nuv_ThreadHandle handle) {
    Entry* entry = nullptr;
    pthread_mutex_lock(&tableLock);
    int32_t index = Find(handle);
    if (index >= 0 &&
        !pthread_equal(static_cast<Entry*>(table.ItemAt(index))->thread, pthread_self()))
        // Out of the table before the join, so that nobody joins it twice.
        entry = static_cast<Entry*>(table.RemoveItem(index));
    pthread_mutex_unlock(&tableLock);
    void* result = nullptr;
    bool joined = entry != nullptr && pthread_join(entry->thread, &result) == 0;
    std::free(entry);
    if (!joined) {
        std::printf("Nuv_ThreadWait: unimplemented\n");
        return -1;
    }
    return int32_t(reinterpret_cast<intptr_t>(result));
}
