#ifndef NUV_CORE_POSIX_QUEUERECORD_H
#define NUV_CORE_POSIX_QUEUERECORD_H

#include "core/posix/Benaphore.h"

/* A locked queue: the list of items and the benaphore that guards it. */
struct Nuv_LockedQueue {
    Nuv_LockedQueue() = default;
    Nuv_LockedQueue(const Nuv_LockedQueue&) = delete;
    Nuv_LockedQueue& operator=(const Nuv_LockedQueue&) = delete;
    /* The benaphore goes first: destroying it takes it, so that no
       operation is left running on the list. */
    ~Nuv_LockedQueue() { delete lock; }

    Nuv_List list{10};
    Nuv_Benaphore* lock = nullptr;
};

inline Nuv_List& Nuv_QueueItems(Nuv_LockedQueue* queue) {
    return queue->list;
}

#endif
