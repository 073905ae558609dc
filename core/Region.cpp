#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "NuvLib/Core.h"

namespace {

Nuv_RectStruct* Rect(const Nuv_List* list, int32_t index) {
    return static_cast<Nuv_RectStruct*>(list->ItemAt(index));
}

void FreeRects(Nuv_List* list) {
    for (int32_t i = 0; i < list->CountItems(); ++i)
        std::free(list->ItemAt(i));
}

// The product wraps like the 32-bit multiplication it stands for, without
// the undefined behaviour of signed overflow.
int32_t Times(int32_t value, int32_t factor) {
    return int32_t(uint32_t(value) * uint32_t(factor));
}

} // namespace

Nuv_Region::Nuv_Region() : list(new Nuv_List(10)) {}

Nuv_Region::~Nuv_Region() {
    FreeRects(list);
    delete list;
}

void Nuv_Region::MakeEmpty() {
    FreeRects(list);
    list->MakeEmpty();
}

void Nuv_Region::AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    auto* rect = static_cast<Nuv_RectStruct*>(std::malloc(sizeof(Nuv_RectStruct)));
    if (rect == nullptr)
        return;
    *rect = {left, top, right, bottom};
    int32_t before = list->CountItems();
    list->AddItem(rect);
    // The list drops the item when its array cannot grow.
    if (list->CountItems() == before)
        std::free(rect);
}

int32_t Nuv_Region::CountRects() {
    return list->CountItems();
}

Nuv_RectStruct* Nuv_Region::RectAt(int32_t index) {
    return Rect(list, index);
}

void Nuv_Region::Scale(int32_t factor) {
    if (factor == 1)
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

void Nuv_Region::AndRegion(Nuv_Region* other) {
    auto* result = new Nuv_Region;
    for (int32_t j = 0; j < other->list->CountItems(); ++j) {
        const Nuv_RectStruct* b = Rect(other->list, j);
        if (b == nullptr)
            continue;
        for (int32_t i = 0; i < list->CountItems(); ++i) {
            const Nuv_RectStruct* a = Rect(list, i);
            if (a == nullptr)
                continue;
            int32_t left = std::max(a->left, b->left);
            int32_t top = std::max(a->top, b->top);
            int32_t right = std::min(a->right, b->right);
            int32_t bottom = std::min(a->bottom, b->bottom);
            if (right >= left && bottom >= top)
                result->AddRect(left, top, right, bottom);
        }
    }
    // The temporary region takes the old rectangles with it.
    std::swap(list, result->list);
    delete result;
}
