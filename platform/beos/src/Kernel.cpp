// Kernel Kit on POSIX threads: semaphores and threads live in tables keyed
// by their ids, so that a stale id is refused instead of reaching freed
// memory. The tables are never destroyed: threads still running when the
// process exits keep using them.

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
#include <mutex>
#include <pthread.h>
#include <string>

#include "BeKitsControl.h"
#include "OS.h"

namespace {

struct Semaphore {
    std::mutex mutex;
    std::condition_variable changed;
    int32 count;
    bool deleted = false;
    std::string name;
};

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
    std::map<sem_id, std::shared_ptr<Semaphore>> semaphores;
    std::map<thread_id, std::shared_ptr<Thread>> threads;
    sem_id lastSem = 0;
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

// The next free positive id after last, wrapping to 1.
template <typename Map> int32 NextId(const Map& map, int32& last) {
    do
        last = last == INT32_MAX ? 1 : last + 1;
    while (map.count(last) != 0);
    return last;
}

std::shared_ptr<Semaphore> FindSem(sem_id id) {
    std::lock_guard<std::mutex> hold(tables.mutex);
    auto it = tables.semaphores.find(id);
    return it != tables.semaphores.end() ? it->second : nullptr;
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

// No exception leaves the kit: running out of memory is B_NO_MEMORY.
sem_id create_sem(int32 count, const char* name) {
    if (count < 0)
        return B_BAD_VALUE;
    try {
        auto sem = std::make_shared<Semaphore>();
        sem->count = count;
        sem->name = name != nullptr ? name : "";
        std::lock_guard<std::mutex> hold(tables.mutex);
        sem_id id = NextId(tables.semaphores, tables.lastSem);
        tables.semaphores[id] = sem;
        return id;
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
}

status_t acquire_sem(sem_id id) {
    return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout) {
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> sem = FindSem(id);
    if (sem == nullptr)
        return B_BAD_SEM_ID;
    std::unique_lock<std::mutex> hold(sem->mutex);
    auto ready = [&] { return sem->deleted || sem->count >= count; };
    if (!(flags & B_RELATIVE_TIMEOUT))
        sem->changed.wait(hold, ready);
    else if (!sem->changed.wait_for(hold, std::chrono::microseconds(timeout), ready))
        return B_TIMED_OUT;
    if (sem->deleted)
        return B_BAD_SEM_ID;
    sem->count -= count;
    return B_OK;
}

status_t release_sem(sem_id id) {
    std::shared_ptr<Semaphore> sem = FindSem(id);
    if (sem == nullptr)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> hold(sem->mutex);
    if (sem->count == INT32_MAX)
        return B_BAD_VALUE;
    ++sem->count;
    sem->changed.notify_all();
    return B_OK;
}

status_t delete_sem(sem_id id) {
    std::shared_ptr<Semaphore> sem;
    {
        std::lock_guard<std::mutex> hold(tables.mutex);
        auto it = tables.semaphores.find(id);
        if (it == tables.semaphores.end())
            return B_BAD_SEM_ID;
        sem = it->second;
        tables.semaphores.erase(it);
    }
    std::lock_guard<std::mutex> hold(sem->mutex);
    sem->deleted = true;
    sem->changed.notify_all();
    return B_OK;
}

int32 atomic_add(int32* target, int32 value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

thread_id spawn_thread(thread_func func, const char* name, int32, void* data) {
    if (func == nullptr)
        return B_BAD_VALUE;
    for (int32 left = failingSpawns.load(); left > 0;)
        if (failingSpawns.compare_exchange_weak(left, left - 1))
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
        return B_NO_MEMORY;
    }
    if (thread->name.size() > 0) {
        std::string shortName = thread->name.substr(0, 15);
        pthread_setname_np(handle, shortName.c_str());
    }
    return id;
}

status_t resume_thread(thread_id id) {
    std::shared_ptr<Thread> thread = FindThread(id);
    if (thread == nullptr || !thread->ours)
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
        auto thread = std::make_shared<Thread>();
        thread->ours = false;
        thread->resumed = true;
        std::lock_guard<std::mutex> hold(tables.mutex);
        currentThread = NextId(tables.threads, tables.lastThread);
        tables.threads[currentThread] = thread;
        foreignThread.id = currentThread;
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
