#include <cstdio>

#include "NuvLib/Core.h"
#include "core/Hooks.h"

namespace {

void S_EventMouseMove(int32_t, int32_t) {
    std::printf("Nuv_EventMouseMove not hooked up\n");
}
void S_EventMouseButton(int32_t, int32_t, int32_t, int32_t) {
    std::printf("Nuv_EventMouseButton not hooked up\n");
}
void S_EventKey(int32_t, int32_t, int32_t, int32_t, int32_t) {
    std::printf("Nuv_EventKey not hooked up\n");
}
void S_EventCleanup() {
    std::printf("S_EventCleanup not hooked up\n");
}
void S_EventInit() {
    std::printf("S_EventInit not hooked up\n");
}
void S_EventQuit() {
    std::printf("S_EventQuit not hooked up\n");
}
void S_EventRedraw(Nuv_RectStruct*) {
    std::printf("S_EventRedraw not hooked up\n");
}

// The counterpart of Nuv_HookRead: one atomic store.
template <typename T> void Store(T& slot, T value) {
    __atomic_store_n(&slot, value, __ATOMIC_RELEASE);
}

thread_local int hookDepth = 0;

void UpdateMouseEnabled() {
    bool enabled = Nuv_HookRead(Nuv_EventMouseMove) != nullptr &&
                   Nuv_HookRead(Nuv_EventMouseButton) != nullptr;
    Store(Nuv_EventMouseEnabled, uint8_t(enabled));
}

} // namespace

Nuv_EventMouseMoveFunc Nuv_EventMouseMove = S_EventMouseMove;
Nuv_EventMouseButtonFunc Nuv_EventMouseButton = S_EventMouseButton;
Nuv_EventKeyFunc Nuv_EventKey = S_EventKey;
Nuv_EventVoidFunc Nuv_EventCleanup = S_EventCleanup;
Nuv_EventVoidFunc Nuv_EventInit = S_EventInit;
Nuv_EventVoidFunc Nuv_EventQuit = S_EventQuit;
Nuv_EventRedrawFunc Nuv_EventRedraw = S_EventRedraw;
uint8_t Nuv_EventMouseEnabled = 0;

void Nuv_HookSetEventMouseMove(Nuv_EventMouseMoveFunc fn) {
    Store(Nuv_EventMouseMove, fn);
    UpdateMouseEnabled();
}
void Nuv_HookSetEventMouseButton(Nuv_EventMouseButtonFunc fn) {
    Store(Nuv_EventMouseButton, fn);
    UpdateMouseEnabled();
}
void Nuv_HookSetEventKey(Nuv_EventKeyFunc fn) {
    Store(Nuv_EventKey, fn);
}
void Nuv_HookSetEventCleanup(Nuv_EventVoidFunc fn) {
    Store(Nuv_EventCleanup, fn);
}
void Nuv_HookSetEventInit(Nuv_EventVoidFunc fn) {
    Store(Nuv_EventInit, fn);
}
void Nuv_HookSetEventQuit(Nuv_EventVoidFunc fn) {
    Store(Nuv_EventQuit, fn);
}
void Nuv_HookSetEventRedraw(Nuv_EventRedrawFunc fn) {
    Store(Nuv_EventRedraw, fn);
}

bool Nuv_InHookThread() {
    return hookDepth > 0;
}

Nuv_HookThreadScope::Nuv_HookThreadScope() {
    hookDepth++;
}

Nuv_HookThreadScope::~Nuv_HookThreadScope() {
    hookDepth--;
}
