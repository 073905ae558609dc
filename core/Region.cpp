#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "NuvLib/Core.h"

namespace {

Nuv_RectStruct* Rect(const Nuv_List* list, int32_t index) {
    return static_cast<Nuv_RectStruct*>(list->ItemAt(index));
}

void FreeRects(Nuv_List* list) {
    for (int32_t i = 0; i < list->CountItems(); ++i)
        std::free(list->ItemAt(i));
}

// Appends a new record; false when memory ran out (nothing is added then).
bool Append(Nuv_List* list, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    auto* rect = static_cast<Nuv_RectStruct*>(std::malloc(sizeof(Nuv_RectStruct)));
    if (rect == nullptr)
        return false;
    *rect = {left, top, right, bottom};
    int32_t before = list->CountItems();
    list->AddItem(rect);
    // The list drops the item when its array cannot grow.
    if (list->CountItems() == before) {
        std::free(rect);
        return false;
    }
    return true;
}

// The product wraps like the 32-bit multiplication it stands for, without
// the undefined behaviour of signed overflow.
int32_t Times(int32_t value, int32_t factor) {
    return int32_t(uint32_t(value) * uint32_t(factor));
}

} // namespace

// Without memory for the list the region is empty, and the list is tried
// again by the next AddRect: no exception leaves the library.
Nuv_Region::Nuv_Region() : list(new (std::nothrow) Nuv_List(10)) {}

Nuv_Region::~Nuv_Region() {
    if (list == nullptr)
        return;
    FreeRects(list);
    delete list;
}

void Nuv_Region::MakeEmpty() {
    if (list == nullptr)
        return;
    FreeRects(list);
    list->MakeEmpty();
}

void Nuv_Region::AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (list == nullptr)
        list = new (std::nothrow) Nuv_List(10);
    if (list != nullptr)
        Append(list, left, top, right, bottom);
}

int32_t Nuv_Region::CountRects() {
    return list != nullptr ? list->CountItems() : 0;
}

Nuv_RectStruct* Nuv_Region::RectAt(int32_t index) {
    return list != nullptr ? Rect(list, index) : nullptr;
}

void Nuv_Region::Scale(int32_t factor) {
    if (factor == 1 || list == nullptr)
        return;
    for (int32_t i = 0; i < list->CountItems(); ++i) {
        Nuv_RectStruct* rect = Rect(list, i);
        if (rect == nullptr)
            continue;
        rect->left = Times(rect->left, factor);
        rect->top = Times(rect->top, factor);
        rect->right = Times(rect->right, factor);
        rect->bottom = Times(rect->bottom, factor);
    }
}

// Out of memory, the region is left empty rather than unclipped: what it
// holds is drawn, and nothing outside other may be.
void Nuv_Region::AndRegion(Nuv_Region* other) {
    if (list == nullptr)
        return;
    auto* result = new (std::nothrow) Nuv_List(10);
    bool complete = result != nullptr;
    for (int32_t j = 0; complete && j < other->CountRects(); ++j) {
        const Nuv_RectStruct* b = other->RectAt(j);
        if (b == nullptr)
            continue;
        for (int32_t i = 0; complete && i < list->CountItems(); ++i) {
            const Nuv_RectStruct* a = Rect(list, i);
            if (a == nullptr)
                continue;
            int32_t left = std::max(a->left, b->left);
            int32_t top = std::max(a->top, b->top);
            int32_t right = std::min(a->right, b->right);
            int32_t bottom = std::min(a->bottom, b->bottom);
            if (right >= left && bottom >= top)
                complete = Append(result, left, top, right, bottom);
        }
    }
    MakeEmpty();
    if (!complete) {
        if (result != nullptr)
            FreeRects(result);
        delete result;
        return;
    }
    delete list;
    list = result;
}
