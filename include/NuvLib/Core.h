#ifndef NUVLIB_CORE_H
#define NUVLIB_CORE_H

/* Entry point, event hooks, diagnostics, locks, threads, time, lists,
   locked queues, rectangle regions and paths. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Export.h"

NUV_BEGIN_C

/** A rectangle: left and top lie inside it, right and bottom one past it, so
    its width is right - left and its height bottom - top. */
typedef struct Nuv_RectStruct {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Nuv_RectStruct;

/** Mouse-move hook: the pointer position in back-buffer pixels (window
    pixels divided by the scale). */
typedef void (*Nuv_EventMouseMoveFunc)(int32_t x, int32_t y);
/** Mouse-button hook: the position, the button (NUV_BUTTON_LEFT, _RIGHT,
    _MIDDLE of NuvLib/Keys.h) and 1 for a press, 0 for a release. */
typedef void (*Nuv_EventMouseButtonFunc)(int32_t x, int32_t y, int32_t button, int32_t pressed);
/** Key hook: the last pointer position (not a property of the key), the key
    code (NUV_KEY_* of NuvLib/Keys.h), 1 for a press, 0 for a release, and
    the modifier bits (NUV_MOD_*; always 0 on Linux and QNX). */
typedef void (*Nuv_EventKeyFunc)(int32_t x, int32_t y, int32_t key, int32_t pressed,
                                 int32_t modifiers);
/** Init, cleanup and quit hooks. */
typedef void (*Nuv_EventVoidFunc)(void);
/** Redraw hook: the part of the window to present again, in back-buffer
    pixels on Linux and BeOS (on BeOS grown by a pixel on each inner side),
    in window pixels with the lower-right corner inside on QNX; marking the
    whole screen serves on every deliverable. The rectangle belongs to the
    caller and is valid only during the call. */
typedef void (*Nuv_EventRedrawFunc)(struct Nuv_RectStruct* rect);
/** The game's main function, run by Nuv_Main. */
typedef int (*Nuv_GameMainFunc)(int argc, char** argv);

/** @name Hook slots
    Function pointers that the backends call for input and window events.
    Each starts as a default that prints one line saying the event is not
    hooked up ("Nuv_EventKey not hooked up", "S_EventQuit not hooked up", ...).
    Set them through the Nuv_HookSet* functions; a null slot drops its event,
    except the quit slot, where null makes the library end the process (with
    status 0, a normal end) at the next flip after a close request.

    Threads (every deliverable): the mouse, key and redraw hooks run on the
    library's input thread beside the game's thread: "IO_Thread" on Linux
    (holding the display lock), the Photon thread on QNX (which also serves
    the game's screen requests), "MouseThread" on BeOS (the redraw hook on
    the window's thread). The quit hook runs in Nuv_ScreenFlip on the game's
    thread; init and cleanup (QNX, BeOS) in Nuv_ScreenShow and
    Nuv_ScreenClose. Guard state shared with the game's loop (Nuv_Lock).

    A hook may call Nuv_ScreenAddModifiedRect (kept for the game's next
    flip), Nuv_ScreenGetCursorPos, Nuv_ScreenSetCursorPos,
    Nuv_ScreenSetScale, the Nuv_ScreenLoad* readers, Nuv_ScreenSetColorList
    without update, the sound and music calls (also while the game deletes
    the mixer: they then find none and fail quietly), the hook setters,
    locks, queues, lists, regions, threads and time. Refused from a hook
    with "<function>: refused in a hook": Nuv_ScreenFlip (does nothing),
    the presentation of Nuv_ScreenSetColorList with update set (the tables
    are filled), Nuv_ScreenClose (the screen stays), Nuv_ScreenCreate
    (false) and, on BeOS, Nuv_ScreenSetFullscreen (false). Every other
    screen call belongs to the game's thread. A quit hook may flip: that
    flip presents (on QNX nothing: the screen is gone) and does not call
    the quit hook again.

    Never hold a lock of your own across Nuv_ScreenFlip (or another screen
    call) that a hook also takes: the flip can wait for the hooks' thread,
    which waits in the hook for that lock, and both stop for ever. On BeOS
    a hook's Nuv_ScreenSetScale waits for the game to release the back
    buffer: a hook must not hold around it a lock the game takes while
    holding the back buffer.
    @{ */
/** Pointer motion over the window. */
NUV_EXPORT extern Nuv_EventMouseMoveFunc Nuv_EventMouseMove;
/** A button went down or up. Linux delivers the left and right buttons only. */
NUV_EXPORT extern Nuv_EventMouseButtonFunc Nuv_EventMouseButton;
/** A key went down or up. */
NUV_EXPORT extern Nuv_EventKeyFunc Nuv_EventKey;
/** Before the screen goes (BeOS, QNX: Nuv_ScreenClose; BeOS also before a
    window/full-screen switch). Never called on Linux.

    BeOS calls it twice per close and per switch: once on the thread that
    closes or switches, before the backend goes, and once on "MouseThread"
    as that input thread ends with the old backend. Make it safe to run
    twice, and from either thread. On BeOS and QNX it counts as a hook
    wherever it runs: the calls refused from a hook, Nuv_ScreenClose among
    them, are refused in it with their line. */
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventCleanup;
/** After the screen is shown (BeOS, QNX; BeOS also after a switch). Never
    called on Linux. */
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventInit;
/** The window was asked to close: called at the start of every
    Nuv_ScreenFlip from then on, on the flipping thread (the game's), except
    a flip made from this hook itself, which presents without calling it
    (on QNX Nuv_Screen is null from the first call on: nothing presented). */
NUV_EXPORT extern Nuv_EventVoidFunc Nuv_EventQuit;
/** Part of the window must be presented again (an expose). */
NUV_EXPORT extern Nuv_EventRedrawFunc Nuv_EventRedraw;
/** Non-zero while both mouse slots are non-null; recomputed by the two mouse
    setters. Only the BeOS backend reads it (it polls the mouse only then). */
NUV_EXPORT extern uint8_t Nuv_EventMouseEnabled;
/** @} */

/** @name Hook setters
    Each stores fn (null accepted) into its slot; the backend sees it from the
    next event on. Any thread may call them; there is no way back to the
    default handler.
    @{ */
NUV_EXPORT void Nuv_HookSetEventMouseMove(Nuv_EventMouseMoveFunc fn);
NUV_EXPORT void Nuv_HookSetEventMouseButton(Nuv_EventMouseButtonFunc fn);
NUV_EXPORT void Nuv_HookSetEventKey(Nuv_EventKeyFunc fn);
NUV_EXPORT void Nuv_HookSetEventCleanup(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventInit(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventQuit(Nuv_EventVoidFunc fn);
NUV_EXPORT void Nuv_HookSetEventRedraw(Nuv_EventRedrawFunc fn);
/** @} */

/** The library's entry point: call it from the game's own main, before any
    other function, with main's argc and argv; it runs gameMain(argc, argv)
    once.

    Linux: records the program's path for Nuv_GetAppPath (searching PATH when
    argv[0] has no '/', printing "should check '<candidate>'" for each
    candidate and "success" for the one found). A program started by a
    relative path (./game, bin/game, or found through a relative PATH entry)
    runs with its own directory as the current directory; one started by an
    absolute path keeps the caller's. gameMain runs on the calling thread and
    Nuv_Main returns its result.

    Ends the process with status 1 after "app path not found!" when argv[0]
    has no '/' and no PATH entry holds such a file; gameMain does not run.

    QNX: gameMain runs on the thread "MainThread" while the calling thread runs
    the Photon event loop. BeOS: the calling thread runs the application,
    gameMain runs on "Main Thread", and the program's directory is made
    current; a screen still open when gameMain returns, or when "Main
    Thread" leaves through Nuv_ThreadExit, is closed then (so that its
    threads let the application quit); Nuv_Main returns 1 when the
    application or "Main Thread" cannot be made. */
NUV_EXPORT int Nuv_Main(int argc, char** argv, Nuv_GameMainFunc gameMain);
/** For conditions the library cannot continue from: prints "ERROR: <message>"
    on standard output, flushes all output and ends the process with status 1
    (no exit handler, static destructor or hook runs; the screen is not
    closed). Never returns there. Any thread may call it. BeOS hands the
    message to the system debugger instead, which stops the program; the
    call returns when the program is continued from the debugger. */
NUV_EXPORT void Nuv_Debugger(const char* message);
/** A message to the user with up to three buttons (labels may be null).
    Returns the index (0, 1 or 2) of the button chosen.

    Linux: there is no alert box: prints "Nuv_Alert: <text>" and ends the
    process with status 0 (an alert is not a failure of the library), so it
    never returns. BeOS shows a real alert box (-1 when it cannot be made);
    QNX reports that alerts are unimplemented. */
NUV_EXPORT int Nuv_Alert(const char* text, const char* button0, const char* button1,
                         const char* button2);

/** A lock: a counting semaphore behind an opaque handle. It has no owner and
    is not recursive: any thread may release it, each release lets one
    acquirer through, and a thread that acquires a lock it holds waits for
    ever. */
typedef struct Nuv_Lock Nuv_Lock;
/** Makes a lock that is already held: release it once when it is ready to
    be shared. The caller owns it until Nuv_LockDelete. */
NUV_EXPORT Nuv_Lock* Nuv_LockCreate(void);
/** Waits until the lock is released, then holds it; true once held, false
    at once for a lock that is not valid. Any thread. */
NUV_EXPORT bool Nuv_LockAcquire(Nuv_Lock* lock);
/** Lets one waiting or future acquirer through. Any thread. */
NUV_EXPORT void Nuv_LockRelease(Nuv_Lock* lock);
/** Destroys the lock and frees it. Nobody may hold or wait for it any
    more. */
NUV_EXPORT void Nuv_LockDelete(Nuv_Lock* lock);

/** A thread handle: a small positive number on Linux, 0 for none. */
typedef int32_t Nuv_ThreadHandle;
/** A thread function: takes the argument given to Nuv_ThreadSpawn, returns
    the thread's result. */
typedef int32_t (*Nuv_ThreadFunc)(void* arg);
/** Starts a joinable thread running fn(arg); the name is what ps -L and
    debuggers show (at most 15 characters are kept on Linux). Returns the
    handle, or 0 after the line "Nuv_ThreadSpawn: unimplemented" when no
    thread can be started or fn is null (QNX: "Error in Nuv_ThreadSpawn",
    BeOS: "ACK! error resuming thread!"). Join every thread once with Nuv_ThreadWait.
    QNX and BeOS: when the last thread started here ends, the process ends
    (QNX) or the application quits (BeOS). */
NUV_EXPORT Nuv_ThreadHandle Nuv_ThreadSpawn(Nuv_ThreadFunc fn, const char* name, void* arg);
/** Waits for the thread to end and returns its result. Returns -1 after the
    line "Nuv_ThreadWait: unimplemented" for 0, an unknown or already joined
    handle, or the calling thread itself. */
NUV_EXPORT int32_t Nuv_ThreadWait(Nuv_ThreadHandle thread);
/** Ends the calling thread with result as its result (on QNX and BeOS the
    result seen by Nuv_ThreadWait is 0). Never returns, except on BeOS in a
    thread Nuv_ThreadSpawn did not start: there it prints "Couldn't find
    thread!", calls Nuv_Debugger and returns. */
NUV_EXPORT void Nuv_ThreadExit(int32_t result);

#if NUV_FOR_LINUX || NUV_FOR_QNX
/** Milliseconds counted from the start of the second of the first call, so
    the first value lies in 0-999; wraps after about 24.8 days. Any thread.
    Linux and QNX only. */
NUV_EXPORT int32_t Nuv_TimeValueMS(void);
/** Sleeps ms milliseconds (not at all when ms <= 0) and returns ms. Linux
    and QNX only. */
NUV_EXPORT int32_t Nuv_TimeSleepMS(int32_t ms);
/** Linux: prints "Nuv_TimeClock: Unimplemented <seconds>" and returns 0.
    QNX: the calendar time in seconds. Linux and QNX only. */
NUV_EXPORT int32_t Nuv_TimeClock(void);
#endif
/** A flag for the game's own delays (0 at start); the library never reads
    it. Set through Nuv_TimeDelayDisable. */
NUV_EXPORT extern uint8_t Nuv_DisableDelay;
/** Stores flag in Nuv_DisableDelay. */
NUV_EXPORT void Nuv_TimeDelayDisable(bool flag);
/** Returns Nuv_DisableDelay. */
NUV_EXPORT bool Nuv_TimeDelayIsDisabled(void);

/** A first-in first-out queue of pointers, safe between threads. It never
    owns the items. */
typedef struct Nuv_LockedQueue Nuv_LockedQueue;
/** An empty queue, owned by the caller until Nuv_LockedQueueDelete; null
    when memory ran out. */
NUV_EXPORT Nuv_LockedQueue* Nuv_LockedQueueCreate(void);
/** Frees the queue, not the items still in it; null is accepted. No other
    thread may still use the queue. */
NUV_EXPORT void Nuv_LockedQueueDelete(Nuv_LockedQueue* queue);
/** The number of items queued. Any thread. */
NUV_EXPORT int32_t Nuv_LockedQueueCount(Nuv_LockedQueue* queue);
/** Appends item at the back. Any thread. */
NUV_EXPORT void Nuv_LockedQueuePush(Nuv_LockedQueue* queue, void* item);
/** Takes the item at the front; never waits: null when the queue is empty.
    Any thread. */
NUV_EXPORT void* Nuv_LockedQueuePop(Nuv_LockedQueue* queue);
/** Whether the queue is empty. Any thread. */
NUV_EXPORT bool Nuv_LockedQueueIsEmpty(Nuv_LockedQueue* queue);

/** @name Paths
    Result buffers belong to the caller, who gives them room for at least 256
    bytes plus any names appended; the library writes without a length limit.
    Paths use '/'. Any thread.
    @{ */
/** Copies the program file's path, as Nuv_Main recorded it, into dst; always
    true. The path is empty before Nuv_Main and when it did not fit 255
    characters. */
NUV_EXPORT bool Nuv_GetAppPath(char* dst);
/** Copies the directory that holds the program file, without a trailing '/',
    into dst (name is not used): the game's read-only data lies there. False
    after the line "EEP! no / in Data Path!" when the program path has no '/';
    dst then holds that path. */
NUV_EXPORT bool Nuv_GetLocalDataPath(const char* name, char* dst);
/** Puts the path of the per-user settings file fileName of game dirName into
    dst and creates its directory; always true. The file itself is neither
    created nor opened. Linux: $HOME/.gameprefs/dirName/fileName ("." for an
    unset HOME); QNX: $HOME/.ph/dirName/fileName; BeOS:
    /boot/home/config/settings/Tolvane/dirName/fileName. */
NUV_EXPORT bool Nuv_MakeConfigDirPath(const char* dirName, const char* fileName, char* dst);
/** The directory of the game CD: on Linux and QNX always "../Zucd" (relative
    to the current directory; volumeName is not used), on BeOS the mounted
    volume named volumeName. */
NUV_EXPORT bool Nuv_GetCDPath(const char* volumeName, char* dst);
/** Whether path names an existing directory (false for a regular file or a
    missing path). */
NUV_EXPORT bool Nuv_DirectoryExists(const char* path);
/** Creates every missing directory along path (mode 0777 less the umask);
    the first component of a relative path is taken to exist. True when every
    directory exists at the end; false at the first one that cannot be
    created (those made so far stay), or for a path over 255 characters,
    refused whole. */
NUV_EXPORT bool Nuv_DirectoryMake(const char* path);
/** Stores the width and height of the image in file and returns 0, -1 when it
    cannot be read (BeOS). Linux and QNX: prints
    "Nuv_ImageFileGetInfo: Unimplemented", touches nothing, returns -1. */
NUV_EXPORT int Nuv_ImageFileGetInfo(const char* file, int* width, int* height);
/** Fills buffer with the image in file as width x height pixels of 3 bytes
    (red, green, blue), row after row; depth must be 24; 0 on success, -1 when
    the file cannot be read (BeOS). Linux and QNX: prints
    "Nuv_ImageFileLoad: Unimplemented", touches nothing, returns -1. */
NUV_EXPORT int Nuv_ImageFileLoad(const char* file, uint8_t* buffer, int width, int height,
                                 int depth);
/** @} */

NUV_END_C

#ifdef __cplusplus
/** The lock each locked queue owns (and the BeOS screen's blitter locks),
    laid out as the platform's semaphores need; only its Release is
    exported. */
class Nuv_Benaphore;

class Nuv_List;
#if NUV_FOR_LINUX || NUV_FOR_QNX
/** A growable array of untyped pointers that it does not own (C++ only;
    Linux and QNX: BeOS games use the kits' BList). Not safe between threads:
    guard it yourself. A failed growth drops the item and leaves the list as
    it was. */
class NUV_EXPORT Nuv_List {
  public:
    /** The array grows by blockSize entries at a time (0 or less: 1). */
    explicit Nuv_List(int32_t blockSize);
    ~Nuv_List();
    Nuv_List(const Nuv_List&) = delete;
    Nuv_List& operator=(const Nuv_List&) = delete;

    /** Removes every item. */
    void MakeEmpty();
    /** Appends item. */
    void AddItem(void* item);
    /** Inserts item before index; an index outside 0..count ends the process
        through Nuv_Debugger ("pos>count!", status 1). */
    void AddItem(void* item, int32_t index);
    /** The number of items. */
    int32_t CountItems() const;
    /** Null outside 0..count-1. */
    void* ItemAt(int32_t index) const;
    /** Removes and returns the item at index; null outside the list. */
    void* RemoveItem(int32_t index);
    /** Removes the first occurrence of item and returns it, or null. */
    void* RemoveItem(void* item);
    /** Whether the list holds no item. */
    bool IsEmpty() const;
    /** Replaces the item at index; does nothing outside the list. */
    void ReplaceItem(int32_t index, void* item);
    /** Null when empty. */
    void* FirstItem();
    /** Null when empty. */
    void* LastItem();
    /** Whether item is in the list. */
    bool HasItem(void* item);

  private:
    void** items;
    int32_t count;
    int32_t blockSize;
};
#endif

/** Rectangles in the order they were added (C++ only); owns its rectangle
    records. Rectangles are neither merged nor clipped. Not safe between
    threads. */
class NUV_EXPORT Nuv_Region {
  public:
    Nuv_Region();
    ~Nuv_Region();
    Nuv_Region(const Nuv_Region&) = delete;
    Nuv_Region& operator=(const Nuv_Region&) = delete;

    /** Removes and frees every rectangle. */
    void MakeEmpty();
    /** Appends a copy of the rectangle, unchanged. */
    void AddRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    /** The number of rectangles. */
    int32_t CountRects();
    /** Null past the end; the record belongs to the region and may be
        changed in place. */
    Nuv_RectStruct* RectAt(int32_t index);
    /** Multiplies every coordinate by factor. */
    void Scale(int32_t factor);
    /** Replaces the rectangles by their intersections with other's. */
    void AndRegion(Nuv_Region* other);

  private:
    Nuv_List* list;
};
#endif

#endif
