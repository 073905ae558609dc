#ifndef NUVLIB_CORE_H
#define NUVLIB_CORE_H

/* Entry point, event hooks, diagnostics, locks, threads, time, lists,
   locked queues, rectangle regions and paths. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Export.h"

NUV_BEGIN_C

/* A rectangle; right and bottom lie one past it. */
typedef struct Nuv_RectStruct {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Nuv_RectStruct;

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
/* Prints "ERROR: <message>" and ends the process with status 1. */
NUV_EXPORT void Nuv_Debugger(const char* message) __attribute__((noreturn));
NUV_EXPORT int Nuv_Alert(const char* text, const char* button0, const char* button1,
                         const char* button2);

/* Locks: counting semaphores behind an opaque handle. A new lock is held;
   any thread may release it, and each release lets one acquirer through. */
typedef struct Nuv_Lock Nuv_Lock;
NUV_EXPORT Nuv_Lock* Nuv_LockCreate(void);
/* Waits for the lock; false at once for a lock that is not valid. */
NUV_EXPORT bool Nuv_LockAcquire(Nuv_Lock* lock);
NUV_EXPORT void Nuv_LockRelease(Nuv_Lock* lock);
/* Nobody may hold or wait for the lock any more. */
NUV_EXPORT void Nuv_LockDelete(Nuv_Lock* lock);

/* Threads. A handle is a small positive number, 0 for none. */
typedef int32_t Nuv_ThreadHandle;
typedef int32_t (*Nuv_ThreadFunc)(void* arg);
/* 0 when the thread cannot be started; the name is informative only. */
NUV_EXPORT Nuv_ThreadHandle Nuv_ThreadSpawn(Nuv_ThreadFunc fn, const char* name, void* arg);
/* Joins the thread and returns its result; -1 when it cannot be joined. */
NUV_EXPORT int32_t Nuv_ThreadWait(Nuv_ThreadHandle thread);
NUV_EXPORT void Nuv_ThreadExit(int32_t result) __attribute__((noreturn));

/* Milliseconds since the start of the second of the first call; wraps
   after about 24.8 days. */
NUV_EXPORT int32_t Nuv_TimeValueMS(void);
/* Sleeps ms milliseconds (none when ms <= 0) and returns ms. */
NUV_EXPORT int32_t Nuv_TimeSleepMS(int32_t ms);
NUV_EXPORT int32_t Nuv_TimeClock(void);
/* A flag for the game's own delays; the library never reads it. */
NUV_EXPORT extern uint8_t Nuv_DisableDelay;
NUV_EXPORT void Nuv_TimeDelayDisable(bool flag);
NUV_EXPORT bool Nuv_TimeDelayIsDisabled(void);

/* Locked queues: first-in first-out queues of pointers, safe between
   threads; a pop never waits and returns null on an empty queue. */
typedef struct Nuv_LockedQueue Nuv_LockedQueue;
NUV_EXPORT Nuv_LockedQueue* Nuv_LockedQueueCreate(void);
/* Does not free the queued items; null is accepted. */
NUV_EXPORT void Nuv_LockedQueueDelete(Nuv_LockedQueue* queue);
NUV_EXPORT int32_t Nuv_LockedQueueCount(Nuv_LockedQueue* queue);
NUV_EXPORT void Nuv_LockedQueuePush(Nuv_LockedQueue* queue, void* item);
NUV_EXPORT void* Nuv_LockedQueuePop(Nuv_LockedQueue* queue);
NUV_EXPORT bool Nuv_LockedQueueIsEmpty(Nuv_LockedQueue* queue);

/* Paths. Result buffers belong to the caller, who gives them room for at
   least 256 bytes plus any names appended. */
NUV_EXPORT bool Nuv_GetAppPath(char* dst);
/* The directory of the program file, without a trailing '/'. */
NUV_EXPORT bool Nuv_GetLocalDataPath(const char* name, char* dst);
/* The path of a per-user settings file; creates its directory. */
NUV_EXPORT bool Nuv_MakeConfigDirPath(const char* dirName, const char* fileName, char* dst);
NUV_EXPORT bool Nuv_GetCDPath(const char* volumeName, char* dst);
NUV_EXPORT bool Nuv_DirectoryExists(const char* path);
/* Creates every missing directory along path; false when one cannot be
   created. */
NUV_EXPORT bool Nuv_DirectoryMake(const char* path);
NUV_EXPORT int Nuv_ImageFileGetInfo(const char* file, int* width, int* height);
NUV_EXPORT int Nuv_ImageFileLoad(const char* file, uint8_t* buffer, int width, int height,
                                 int depth);

NUV_END_C

#ifdef __cplusplus
#include <semaphore.h>

/* The lock each locked queue owns; starts free. */
class Nuv_Benaphore {
  public:
    Nuv_Benaphore();
    ~Nuv_Benaphore();
    Nuv_Benaphore(const Nuv_Benaphore&) = delete;
    Nuv_Benaphore& operator=(const Nuv_Benaphore&) = delete;
    /* Whether the benaphore is now held. */
    bool Lock();
    NUV_EXPORT void Release();

  private:
    sem_t sem;
    uint8_t valid;
};

/* A growable array of untyped pointers that it does not own. */
class NUV_EXPORT Nuv_List {
  public:
    /* The array grows by blockSize entries at a time. */
    explicit Nuv_List(int32_t blockSize);
    ~Nuv_List();
    Nuv_List(const Nuv_List&) = delete;
    Nuv_List& operator=(const Nuv_List&) = delete;

    void MakeEmpty();
    void AddItem(void* item);
    /* Inserts before index; an index outside 0..count ends the process. */
    void AddItem(void* item, int32_t index);
    int32_t CountItems() const;
    void* ItemAt(int32_t index) const;
    void* RemoveItem(int32_t index);
    void* RemoveItem(void* item);
    bool IsEmpty() const;
    void ReplaceItem(int32_t index, void* item);
    void* FirstItem();
    void* LastItem();
    bool HasItem(void* item);

  private:
    void** items;
    int32_t count;
    int32_t blockSize;
};

/* Rectangles in the order they were added; owns its rectangle records. */
class NUV_EXPORT Nuv_Region {
  public:
    Nuv_Region();
    ~Nuv_Region();
    Nuv_Region(const Nuv_Region&) = delete;
    Nuv_Region& operator=(const Nuv_Region&) = delete;

    void MakeEmpty();
    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    int32_t CountRects();
    /* Null past the end; the record may be changed in place. */
    Nuv_RectStruct* RectAt(int32_t index);
    /* Multiplies every coordinate by factor. */
    void Scale(int32_t factor);
    /* Replaces the rectangles by their intersections with other's. */
    void AndRegion(Nuv_Region* other);

  private:
    Nuv_List* list;
};
#endif

#endif
