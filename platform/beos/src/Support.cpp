// Support Kit: BList and BLocker.

#include <cstdlib>
#include <cstring>

#include "List.h"
#include "Locker.h"

// A size below one becomes 1, because AddItem divides by blockSize to decide when to grow.
BList::BList(int32 blockSize)
    : items(nullptr), count(0), blockSize(blockSize > 0 ? blockSize : 1) {}

BList::~BList() {
    std::free(items);
}

bool BList::AddItem(void* item) {
    return AddItem(item, count);
}

bool BList::AddItem(void* item, int32 index) {
    if (index < 0 || index > count)
        return false;
    // The array grows whenever it holds a whole number of blocks: with blockSize 20, adding at
    // count 0, 20 and 40 makes room for 20, 40 and 60 items.
    if (count % blockSize == 0) {
        if (count > INT32_MAX - blockSize)
            return false;
        size_t entries = size_t(count) + size_t(blockSize);
        // The result goes to its own pointer, so a failed realloc leaves the old array and its
        // items in place.
        void** grown = static_cast<void**>(std::realloc(items, entries * sizeof(void*)));
        if (grown == nullptr)
            return false;
        items = grown;
    }
    std::memmove(items + index + 1, items + index, size_t(count - index) * sizeof(void*));
    items[index] = item;
    ++count;
    return true;
}

bool BList::RemoveItem(void* item) {
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void* BList::RemoveItem(int32 index) {
    if (index < 0 || index >= count)
        return nullptr;
    void* item = items[index];
    std::memmove(items + index, items + index + 1, size_t(count - index - 1) * sizeof(void*));
    items[--count] = nullptr;
    return item;
}

bool BList::ReplaceItem(int32 index, void* item) {
    if (index < 0 || index >= count)
        return false;
    items[index] = item;
    return true;
}

void BList::MakeEmpty() {
    std::free(items);
    items = nullptr;
    count = 0;
}

void* BList::ItemAt(int32 index) const {
    return index >= 0 && index < count ? items[index] : nullptr;
}

void* BList::FirstItem() const {
    return ItemAt(0);
}

void* BList::LastItem() const {
    return ItemAt(count - 1);
}

bool BList::HasItem(void* item) const {
    return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const {
    for (int32 i = 0; i < count; ++i)
        if (items[i] == item)
            return i;
    return -1;
}

int32 BList::CountItems() const {
    return count;
}

bool BList::IsEmpty() const {
    return count == 0;
}

// A benaphore in front of the semaphore, owned by one thread at a time,
// which may take it again.
BLocker::BLocker() : BLocker(nullptr) {}

BLocker::BLocker(const char* name)
    : count(1), sem(create_sem(0, name != nullptr ? name : "some BLocker")), owner(-1), nesting(0) {
}

BLocker::~BLocker() {
    delete_sem(sem);
}

bool BLocker::Lock() {
    thread_id self = find_thread(nullptr);
    // Only this thread stores its own id here, so a match proves it already holds the lock,
    // whatever others write meanwhile.
    if (__atomic_load_n(&owner, __ATOMIC_RELAXED) == self) {
        ++nesting;
        return true;
    }
    // atomic_add returns the old value: 1 means the lock was free and the semaphore is skipped, 0
    // or less means another thread has it and this one must wait.
    if (atomic_add(&count, -1) <= 0 && acquire_sem(sem) != B_OK)
        return false;
    __atomic_store_n(&owner, self, __ATOMIC_RELAXED);
    nesting = 1;
    return true;
}

void BLocker::Unlock() {
    if (--nesting > 0)
        return;
    // The owner is cleared before count lets the next thread in, or this store could wipe out the
    // new owner's id.
    __atomic_store_n(&owner, thread_id(-1), __ATOMIC_RELAXED);
    // With one thread waiting count is -1, so the old value is negative and the semaphore wakes
    // it; with none it is 0 and no call is needed.
    if (atomic_add(&count, 1) < 0)
        release_sem(sem);
}

bool BLocker::IsLocked() const {
    return __atomic_load_n(&owner, __ATOMIC_RELAXED) == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const {
    return __atomic_load_n(&owner, __ATOMIC_RELAXED);
}
