#include <new>

#include "NuvLib/Core.h"
// The platform's queue record and benaphore, from the include path of the
// object library that compiles this file.
#include "QueueRecord.h"

// Null when memory runs out: no exception leaves the interface.
Nuv_LockedQueue* Nuv_LockedQueueCreate() {
    auto* queue = new (std::nothrow) Nuv_LockedQueue;
    if (queue == nullptr)
        return nullptr;
    queue->lock = new (std::nothrow) Nuv_Benaphore;
    if (queue->lock == nullptr) {
        delete queue;
        return nullptr;
    }
    return queue;
}

void Nuv_LockedQueueDelete(Nuv_LockedQueue* queue) {
    delete queue;
}

int32_t Nuv_LockedQueueCount(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return 0;
    int32_t count = Nuv_QueueItems(queue).CountItems();
    queue->lock->Release();
    return count;
}

void Nuv_LockedQueuePush(Nuv_LockedQueue* queue, void* item) {
    if (!queue->lock->Lock())
        return;
    Nuv_QueueItems(queue).AddItem(item);
    queue->lock->Release();
}

void* Nuv_LockedQueuePop(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return nullptr;
    void* item = Nuv_QueueItems(queue).RemoveItem(int32_t(0));
    queue->lock->Release();
    return item;
}

bool Nuv_LockedQueueIsEmpty(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return true;
    bool empty = Nuv_QueueItems(queue).IsEmpty();
    queue->lock->Release();
    return empty;
}
