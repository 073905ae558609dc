#include <cstdint>
#include <cstdlib>

#include "NuvLib/Core.h"

// A block size below 1 would never let the array grow; 1 is the smallest
// step that does.
Nuv_List::Nuv_List(int32_t blockSize)
    : items(nullptr), count(0), blockSize(blockSize > 0 ? blockSize : 1) {}

Nuv_List::~Nuv_List() {
    std::free(items);
}

void Nuv_List::MakeEmpty() {
    std::free(items);
    items = nullptr;
    count = 0;
}

void Nuv_List::AddItem(void* item) {
    AddItem(item, count);
}

void Nuv_List::AddItem(void* item, int32_t index) {
    if (index < 0 || index > count) {
        // Where the debugger lets the program go on, the item is dropped.
        Nuv_Debugger("pos>count!");
        return;
    }
    if (count % blockSize == 0) {
        // When the array cannot grow the item is dropped and the list is
        // left as it was.
        if (count > INT32_MAX - blockSize)
            return;
        size_t entries = size_t(count) + size_t(blockSize);
        // On 32-bit x86 the byte count of a large block wraps around.
        if (entries > SIZE_MAX / sizeof(void*))
            return;
        void** grown = static_cast<void**>(std::realloc(items, entries * sizeof(void*)));
        if (grown == nullptr)
            return;
        items = grown;
    }
    for (int32_t i = count; i > index; --i)
        items[i] = items[i - 1];
    items[index] = item;
    ++count;
}

int32_t Nuv_List::CountItems() const {
    return count;
}

void* Nuv_List::ItemAt(int32_t index) const {
    if (index < 0 || index >= count)
        return nullptr;
    return items[index];
}

void* Nuv_List::RemoveItem(int32_t index) {
    if (index < 0 || index >= count)
        return nullptr;
    void* item = items[index];
    for (int32_t i = index; i < count - 1; ++i)
        items[i] = items[i + 1];
    items[count - 1] = nullptr;
    --count;
    return item;
}

void* Nuv_List::RemoveItem(void* item) {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == item)
            return RemoveItem(i);
    return nullptr;
}

bool Nuv_List::IsEmpty() const {
    return count == 0;
}

void Nuv_List::ReplaceItem(int32_t index, void* item) {
    if (index >= 0 && index < count)
        items[index] = item;
}

void* Nuv_List::FirstItem() {
    return ItemAt(0);
}

void* Nuv_List::LastItem() {
    return ItemAt(count - 1);
}

bool Nuv_List::HasItem(void* item) {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == item)
            return true;
    return false;
}
