#ifndef NUVLIB_CORE_H
#define NUVLIB_CORE_H

/* Entry point, event hooks and diagnostics. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Export.h"

NUV_BEGIN_C

struct Nuv_RectStruct;

typedef void (*Nuv_EventMouseMoveFunc)(int32_t x, int32_t y);
typedef void (*Nuv_EventMouseButtonFunc)(int32_t x, int32_t y, int32_t button, int32_t pressed);
typedef void (*Nuv_EventKeyFunc)(int32_t x, int32_t y, int32_t key, int32_t pressed,
                                 int32_t modifiers);
typedef void (*Nuv_EventVoidFunc)(void);
typedef void (*Nuv_EventRedrawFunc)(struct Nuv_RectStruct* rect);
typedef int (*Nuv_GameMainFunc)(int argc, char** argv);

/* Hook slots: the backends call them; each starts as a default that prints
   that the event is not hooked up. */
NUV_EXPORT extern Nuv_EventMouseMoveFunc Nuv_EventMouseMove;
NUV_EXPORT extern Nuv_EventMouseButtonFunc Nuv_EventMouseButton;
NUV_EXPORT extern Nuv_EventKeyFunc Nuv_EventKey;
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventCleanup;
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventInit;
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventQuit;
NUV_EXPORT extern Nuv_EventRedrawFunc Nuv_EventRedraw;
/* Non-zero while both mouse slots are non-null. */
NUV_EXPORT extern uint8_t Nuv_EventMouseEnabled;

NUV_EXPORT void Nuv_HookSetEventMouseMove(Nuv_EventMouseMoveFunc fn);
NUV_EXPORT void Nuv_HookSetEventMouseButton(Nuv_EventMouseButtonFunc fn);
NUV_EXPORT void Nuv_HookSetEventKey(Nuv_EventKeyFunc fn);
NUV_EXPORT void Nuv_HookSetEventCleanup(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventInit(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventQuit(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventRedraw(Nuv_EventRedrawFunc fn);

NUV_EXPORT int Nuv_Main(int argc, char** argv, Nuv_GameMainFunc gameMain);
NUV_EXPORT void Nuv_Debugger(const char* message) __attribute__((noreturn));
NUV_EXPORT int Nuv_Alert(const char* text, const char* button0, const char* button1,
                         const char* button2);

NUV_END_C

#endif
