#ifndef NUV_BEOS_QUEUERECORD_H
#define NUV_BEOS_QUEUERECORD_H

#include <List.h>

#include "beos/Benaphore.h"

/* A locked queue: a BList of items that owns the benaphore guarding it.
   Declared a struct, as the public header names it for C games. */
struct Nuv_LockedQueue : public BList {
    Nuv_LockedQueue() : BList(20) {}
    /* The benaphore goes first: destroying it takes it, so that no
       operation is left running on the list. */
    virtual ~Nuv_LockedQueue() { delete lock; }

    Nuv_Benaphore* lock = nullptr;
};

inline BList& Nuv_QueueItems(Nuv_LockedQueue* queue) {
    return *queue;
}

#endif
