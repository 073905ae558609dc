#include <new>

#include "NuvLib/Core.h"

struct Nuv_LockedQueue {
    Nuv_List list{10};
    Nuv_Benaphore* lock = nullptr;
};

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
    if (queue == nullptr)
        return;
    // Destroying the benaphore takes it first, so no operation is left
    // running on the list.
    delete queue->lock;
    delete queue;
}

int32_t Nuv_LockedQueueCount(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return 0;
    int32_t count = queue->list.CountItems();
    queue->lock->Release();
    return count;
}

void Nuv_LockedQueuePush(Nuv_LockedQueue* queue, void* item) {
    if (!queue->lock->Lock())
        return;
    queue->list.AddItem(item);
    queue->lock->Release();
}

void* Nuv_LockedQueuePop(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return nullptr;
    void* item = queue->list.RemoveItem(int32_t(0));
    queue->lock->Release();
    return item;
}

bool Nuv_LockedQueueIsEmpty(Nuv_LockedQueue* queue) {
    if (!queue->lock->Lock())
        return true;
    bool empty = queue->list.IsEmpty();
    queue->lock->Release();
    return empty;
}
