// Kernel Kit on POSIX threads: semaphores and threads live in tables keyed
// by their ids, so that a stale id is refused instead of reaching freed
// memory. The tables are never destroyed: threads still running when the
// process exits keep using them. A semaphore is found without any table
// lock, so that acquiring and releasing one costs its own mutex only.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <string>

#include "BeKitsControl.h"
#include "Layer.h"
#include "OS.h"

namespace {

// A semaphore's slot is never freed, only reused: a thread that looks one
// up needs no table lock. The slot's id and count share one atomic word, so
// that taking or giving a count checks the id in the same step and a free
// count is taken without any lock. A thread that has to wait sleeps on the
// slot's futex word, which every giving and deleting changes.
struct Semaphore {
    std::atomic<uint64> state{0};   // id in the high half (0 while free), count in the low
    std::atomic<uint32> changes{0}; // the futex word
    std::atomic<int32> waiters{0};
    std::atomic<int32> greedy{0}; // waiters for more than one
    char name[B_OS_NAME_LENGTH] = {};
    int32 nextFree = -1;   // the next slot of the free list
    uint32 generation = 0; // bumped at each reuse, so that old ids stay stale
};

constexpr uint64 State(sem_id id, int32 count) {
    return uint64(uint32(id)) << 32 | uint32(count);
}
constexpr sem_id IdOf(uint64 state) {
    return sem_id(state >> 32);
}
constexpr int32 CountOf(uint64 state) {
    return int32(uint32(state));
}

// Takes count when the semaphore has it: B_OK, B_BAD_SEM_ID once the id is
// gone, kShort while the count is short.
constexpr status_t kShort = 1;
status_t TryTake(Semaphore* sem, sem_id id, int32 count) {
    uint64 now = sem->state.load();
    for (;;) {
        if (IdOf(now) != id)
            return B_BAD_SEM_ID;
        if (CountOf(now) < count)
            return kShort;
        if (sem->state.compare_exchange_weak(now, now - uint32(count)))
            return B_OK;
    }
}

// Slots in chunks made when first needed; an id is the slot's index in its
// low 16 bits and the slot's generation above them.
constexpr int32 kChunkSlots = 1024;
constexpr int32 kChunks = 64;
constexpr int32 kIndexBits = 16;
static_assert(kChunkSlots * kChunks <= 1 << kIndexBits, "slot index fits its bits");

struct SemaphoreTable {
    std::atomic<Semaphore*> chunks[kChunks] = {};
    // Creation and deletion only: the free list, oldest first, and how many
    // slots were ever handed out.
    std::mutex mutex;
    int32 freeHead = -1, freeTail = -1;
    int32 used = 0;
};

SemaphoreTable& semaphores = *new SemaphoreTable;

Semaphore* Slot(int32 index) {
    Semaphore* chunk = semaphores.chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk[index % kChunkSlots] : nullptr;
}

// The slot an id names, or null for an id no slot could hold; whether the id
// is still alive is read from the slot's state word.
Semaphore* SlotOf(sem_id id) {
    const int32 index = id & ((1 << kIndexBits) - 1);
    if (id <= 0 || index >= kChunkSlots * kChunks)
        return nullptr;
    return Slot(index);
}

// A free slot (its index in *index), or null when every slot is taken.
Semaphore* TakeSlot(int32* index) {
    std::lock_guard<std::mutex> hold(semaphores.mutex);
    if (semaphores.freeHead >= 0) {
        *index = semaphores.freeHead;
        Semaphore* slot = Slot(*index);
        semaphores.freeHead = slot->nextFree;
        if (semaphores.freeHead < 0)
            semaphores.freeTail = -1;
        return slot;
    }
    if (semaphores.used == kChunkSlots * kChunks)
        return nullptr;
    const int32 chunk = semaphores.used / kChunkSlots;
    if (semaphores.chunks[chunk].load(std::memory_order_relaxed) == nullptr) {
        Semaphore* made = new (std::nothrow) Semaphore[kChunkSlots];
        if (made == nullptr)
            return nullptr;
        semaphores.chunks[chunk].store(made, std::memory_order_release);
    }
    *index = semaphores.used++;
    return Slot(*index);
}

// Reused last: a stale id then stays stale for as long as possible.
void GiveSlot(int32 index) {
    std::lock_guard<std::mutex> hold(semaphores.mutex);
    Slot(index)->nextFree = -1;
    if (semaphores.freeTail >= 0)
        Slot(semaphores.freeTail)->nextFree = index;
    else
        semaphores.freeHead = index;
    semaphores.freeTail = index;
}

struct Thread {
    std::mutex mutex;
    std::condition_variable changed;
    thread_func func = nullptr;
    void* data = nullptr;
    std::string name;
    bool resumed = false;
    bool done = false;
    bool waited = false; // somebody has claimed the result
    status_t result = 0;
    bool ours = true; // started by spawn_thread, not a thread that asked for its id
};

struct Tables {
    std::mutex mutex;
    std::map<thread_id, std::shared_ptr<Thread>> threads;
    thread_id lastThread = 0;
};

Tables& tables = *new Tables;
thread_local thread_id currentThread = 0;

// A thread the layer did not start gets an id when it first asks for one;
// the id goes when the thread ends.
struct ForeignThread {
    ~ForeignThread() {
        if (id == 0)
            return;
        std::lock_guard<std::mutex> hold(tables.mutex);
        tables.threads.erase(id);
    }
    thread_id id = 0;
};
thread_local ForeignThread foreignThread;

std::atomic<int32> failingSpawns{0};
std::atomic<int32> failingSems{0};
std::atomic<int32> failingResumes{0};

// Whether this call is one of the failures asked for, counting it.
bool Fails(std::atomic<int32>& failing) {
    for (int32 left = failing.load(); left > 0;)
        if (failing.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

// The name of the next thread whose spawn fails, "" for none.
std::mutex failingNameMutex;
std::string failingName;

bool FailsByName(const char* name) {
    std::lock_guard<std::mutex> hold(failingNameMutex);
    if (failingName.empty() || name == nullptr || failingName != name)
        return false;
    failingName.clear();
    return true;
}

// The next free positive id after last, wrapping to 1.
template <typename Map> int32 NextId(const Map& map, int32& last) {
    do
        last = last == INT32_MAX ? 1 : last + 1;
    while (map.count(last) != 0);
    return last;
}

std::shared_ptr<Thread> FindThread(thread_id id) {
    std::lock_guard<std::mutex> hold(tables.mutex);
    auto it = tables.threads.find(id);
    return it != tables.threads.end() ? it->second : nullptr;
}

struct Start {
    thread_id id;
    std::shared_ptr<Thread> thread;
};

void* Body(void* argument) {
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    Thread& thread = *start->thread;
    currentThread = start->id;
    {
        std::unique_lock<std::mutex> hold(thread.mutex);
        thread.changed.wait(hold, [&] { return thread.resumed; });
    }
    status_t result = thread.func(thread.data);
    std::lock_guard<std::mutex> hold(thread.mutex);
    thread.result = result;
    thread.done = true;
    thread.changed.notify_all();
    return nullptr;
}

std::atomic<bool> debuggerRecords{false};
std::atomic<int32> debuggerCalls{0};
std::mutex debuggerMutex;
std::string debuggerLast;

} // namespace

sem_id create_sem(int32 count, const char* name) {
    if (count < 0)
        return B_BAD_VALUE;
    if (Fails(failingSems))
        return B_NO_MEMORY;
    int32 index;
    Semaphore* sem = TakeSlot(&index);
    if (sem == nullptr)
        return B_NO_MEMORY;
    sem->generation = sem->generation % 0x7fff + 1;
    const sem_id id = sem_id(sem->generation << kIndexBits | uint32(index));
    std::snprintf(sem->name, sizeof sem->name, "%s", name != nullptr ? name : "");
    sem->state.store(State(id, count));
    return id;
}

status_t acquire_sem(sem_id id) {
    return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout) {
    if (count < 1)
        return B_BAD_VALUE;
    Semaphore* sem = SlotOf(id);
    if (sem == nullptr)
        return B_BAD_SEM_ID;
    status_t status = TryTake(sem, id, count);
    if (status != kShort)
        return status;
    // A giver that raises the count after this thread counted itself in
    // sees it waiting and changes the futex word before it wakes it.
    ++sem->waiters;
    sem->greedy += count > 1;
    const bool timed = flags & B_RELATIVE_TIMEOUT;
    const bigtime_t deadline = timed ? system_time() + std::max<bigtime_t>(timeout, 0) : 0;
    for (;;) {
        const uint32 seen = sem->changes.load();
        if ((status = TryTake(sem, id, count)) != kShort)
            break;
        timespec left = {};
        if (timed) {
            const bigtime_t wait = deadline - system_time();
            if (wait <= 0) {
                status = B_TIMED_OUT;
                break;
            }
            left = {time_t(wait / 1000000), long(wait % 1000000) * 1000L};
        }
        syscall(SYS_futex, &sem->changes, FUTEX_WAIT_PRIVATE, seen, timed ? &left : nullptr,
                nullptr, 0);
    }
    sem->greedy -= count > 1;
    --sem->waiters;
    return status;
}

// Wakes one waiter, or all when some want several or the id went.
void Wake(Semaphore* sem, bool all) {
    if (sem->waiters.load() == 0)
        return;
    ++sem->changes;
    syscall(SYS_futex, &sem->changes, FUTEX_WAKE_PRIVATE,
            all || sem->greedy.load() > 0 ? INT32_MAX : 1, nullptr, nullptr, 0);
}

status_t release_sem(sem_id id) {
    Semaphore* sem = SlotOf(id);
    if (sem == nullptr)
        return B_BAD_SEM_ID;
    uint64 now = sem->state.load();
    do {
        if (IdOf(now) != id)
            return B_BAD_SEM_ID;
        if (CountOf(now) == INT32_MAX)
            return B_BAD_VALUE;
    } while (!sem->state.compare_exchange_weak(now, now + 1));
    Wake(sem, false);
    return B_OK;
}

status_t delete_sem(sem_id id) {
    Semaphore* sem = SlotOf(id);
    if (sem == nullptr)
        return B_BAD_SEM_ID;
    uint64 now = sem->state.load();
    do
        if (IdOf(now) != id)
            return B_BAD_SEM_ID;
    while (!sem->state.compare_exchange_weak(now, 0));
    // Waiters wake, find the id gone and fail.
    Wake(sem, true);
    GiveSlot(id & ((1 << kIndexBits) - 1));
    return B_OK;
}

int32 atomic_add(int32* target, int32 value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

thread_id spawn_thread(thread_func func, const char* name, int32, void* data) {
    if (func == nullptr)
        return B_BAD_VALUE;
    if (Fails(failingSpawns) || FailsByName(name))
        return B_NO_MEMORY;
    std::shared_ptr<Thread> thread;
    thread_id id = 0;
    Start* start;
    try {
        thread = std::make_shared<Thread>();
        thread->func = func;
        thread->data = data;
        thread->name = name != nullptr ? name : "";
        std::lock_guard<std::mutex> hold(tables.mutex);
        id = NextId(tables.threads, tables.lastThread);
        tables.threads[id] = thread;
        start = new Start{id, thread};
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> hold(tables.mutex);
        tables.threads.erase(id);
        return B_NO_MEMORY;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    int error = pthread_create(&handle, &attributes, Body, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete start;
        std::lock_guard<std::mutex> hold(tables.mutex);
        tables.threads.erase(id);
        return error == EAGAIN ? B_NO_MORE_THREADS : B_NO_MEMORY;
    }
    if (thread->name.size() > 0) {
        char shortName[16];
        std::snprintf(shortName, sizeof shortName, "%s", thread->name.c_str());
        pthread_setname_np(handle, shortName);
    }
    return id;
}

status_t resume_thread(thread_id id) {
    std::shared_ptr<Thread> thread = FindThread(id);
    if (thread == nullptr || !thread->ours || Fails(failingResumes))
        return B_BAD_THREAD_ID;
    std::lock_guard<std::mutex> hold(thread->mutex);
    if (thread->resumed)
        return B_BAD_THREAD_STATE;
    thread->resumed = true;
    thread->changed.notify_all();
    return B_OK;
}

// A finished thread's record stays until its result is claimed, so that
// a wait after the end still gets it.
status_t wait_for_thread(thread_id id, status_t* result) {
    if (id == currentThread)
        return B_BAD_THREAD_ID;
    std::shared_ptr<Thread> thread = FindThread(id);
    if (thread == nullptr || !thread->ours)
        return B_BAD_THREAD_ID;
    {
        std::unique_lock<std::mutex> hold(thread->mutex);
        if (thread->waited)
            return B_BAD_THREAD_ID;
        thread->waited = true;
        thread->resumed = true;
        thread->changed.notify_all();
        thread->changed.wait(hold, [&] { return thread->done; });
        if (result != nullptr)
            *result = thread->result;
    }
    std::lock_guard<std::mutex> hold(tables.mutex);
    tables.threads.erase(id);
    return B_OK;
}

thread_id find_thread(const char* name) {
    if (name != nullptr) {
        std::lock_guard<std::mutex> hold(tables.mutex);
        for (auto& entry : tables.threads)
            if (entry.second->name == name && !entry.second->done)
                return entry.first;
        return B_NAME_NOT_FOUND;
    }
    if (currentThread == 0) {
        thread_id id = bekits::NoThrow(thread_id(B_NO_MEMORY), [] {
            auto thread = std::make_shared<Thread>();
            thread->ours = false;
            thread->resumed = true;
            std::lock_guard<std::mutex> hold(tables.mutex);
            thread_id made = NextId(tables.threads, tables.lastThread);
            tables.threads[made] = thread;
            return made;
        });
        if (id < 0)
            return id;
        currentThread = foreignThread.id = id;
    }
    return currentThread;
}

bigtime_t system_time() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds) {
    if (microseconds <= 0)
        return B_OK;
    timespec left{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return B_OK;
}

void debugger(const char* message) {
    const char* text = message != nullptr ? message : "";
    std::fprintf(stderr, "debugger: %s\n", text);
    std::fflush(stderr);
    if (!debuggerRecords.load()) {
        // A debugger attached catches the trap and may continue from it;
        // without one the process ends here.
        raise(SIGTRAP);
        return;
    }
    std::lock_guard<std::mutex> hold(debuggerMutex);
    debuggerLast = text;
    ++debuggerCalls;
}

void bekits_fail_spawns(int32 count) {
    failingSpawns = count;
}

void bekits_fail_spawn_named(const char* name) {
    std::lock_guard<std::mutex> hold(failingNameMutex);
    failingName = name != nullptr ? name : "";
}

void bekits_fail_sems(int32 count) {
    failingSems = count;
}

void bekits_fail_resumes(int32 count) {
    failingResumes = count;
}

void bekits_debugger_record(bool record) {
    debuggerRecords = record;
}

int32 bekits_debugger_count() {
    return debuggerCalls.load();
}

void bekits_debugger_last(char* out, size_t size) {
    if (size == 0)
        return;
    std::lock_guard<std::mutex> hold(debuggerMutex);
    std::snprintf(out, size, "%s", debuggerLast.c_str());
}
