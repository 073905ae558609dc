// Kits benchmark: the Linux and the BeOS deliverable side by side in one
// run, each opened by path, for what the BeOS one pays on the kits
// stand-in: Nuv_Lock with a lock per thread and with one shared lock,
// the locked queue shared by every thread (against std::mutex doing the
// same), and Nuv_ScreenSetColorList with 256 colours in a window (the
// Linux one on a private Xvfb).
//
//   nuv_kits_bench [--threads N] [--seconds S]   (default 14 threads, 1 s)

#include <NuvLib/Core.h>
#include <NuvLib/Screen.h>

#include "support/XvfbServer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The calls measured, from one deliverable.
struct Library {
    const char* name = nullptr;
    Nuv_Lock* (*lockCreate)() = nullptr;
    bool (*lockAcquire)(Nuv_Lock*) = nullptr;
    void (*lockRelease)(Nuv_Lock*) = nullptr;
    void (*lockDelete)(Nuv_Lock*) = nullptr;
    Nuv_LockedQueue* (*queueCreate)() = nullptr;
    void (*queueDelete)(Nuv_LockedQueue*) = nullptr;
    void (*queuePush)(Nuv_LockedQueue*, void*) = nullptr;
    void* (*queuePop)(Nuv_LockedQueue*) = nullptr;
    bool (*screenCreate)(const char*, int32_t, int32_t, int32_t) = nullptr;
    void (*screenClose)() = nullptr;
    void (*setColorList)(const Nuv_ColorEntry*, int32_t, int32_t, int32_t) = nullptr;
    void (*setMultithreaded)(bool) = nullptr; // BeOS only
};

template <typename F> void Find(void* handle, const char* symbol, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, symbol));
    if (!out) {
        std::fprintf(stderr, "%s: %s missing\n", symbol, dlerror());
        std::exit(1);
    }
}

Library Open(const char* name, const char* path, bool beos) {
    // Local: the two deliverables export the same names.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    Library l;
    l.name = name;
    Find(handle, "Nuv_LockCreate", l.lockCreate);
    Find(handle, "Nuv_LockAcquire", l.lockAcquire);
    Find(handle, "Nuv_LockRelease", l.lockRelease);
    Find(handle, "Nuv_LockDelete", l.lockDelete);
    Find(handle, "Nuv_LockedQueueCreate", l.queueCreate);
    Find(handle, "Nuv_LockedQueueDelete", l.queueDelete);
    Find(handle, "Nuv_LockedQueuePush", l.queuePush);
    Find(handle, "Nuv_LockedQueuePop", l.queuePop);
    Find(handle, "Nuv_ScreenCreate", l.screenCreate);
    Find(handle, "Nuv_ScreenClose", l.screenClose);
    Find(handle, "Nuv_ScreenSetColorList", l.setColorList);
    if (beos)
        Find(handle, "Nuv_ScreenSetMultithreaded", l.setMultithreaded);
    return l;
}

// Runs body(thread) on n threads for about seconds; the nanoseconds one
// call of body takes a thread.
double PerOperation(int32_t n, double seconds, const std::function<void(int32_t)>& body) {
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int32_t t = 0; t < n; ++t)
        threads.emplace_back([&, t] {
            long mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int i = 0; i < 64; ++i)
                    body(t);
                mine += 64;
            }
            calls += mine;
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& t : threads)
        t.join();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return ns * n / double(calls.load());
}

// Per-thread and shared lock, and the queue, as ns per acquire+release
// (push+pop) pair summed over threads: the cost one pair takes a thread.
struct LockCosts {
    double own, shared, queue;
};

LockCosts MeasureMutex(int32_t n, double seconds) {
    std::vector<std::mutex> own{size_t(n)};
    std::mutex shared;
    std::vector<void*> items;
    LockCosts c;
    c.own = PerOperation(n, seconds, [&](int32_t t) {
        own[size_t(t)].lock();
        own[size_t(t)].unlock();
    });
    c.shared = PerOperation(n, seconds, [&](int32_t) {
        shared.lock();
        shared.unlock();
    });
    c.queue = PerOperation(n, seconds, [&](int32_t) {
        {
            std::lock_guard<std::mutex> hold(shared);
            items.push_back(&shared);
        }
        std::lock_guard<std::mutex> hold(shared);
        items.pop_back();
    });
    return c;
}

LockCosts MeasureLibrary(const Library& l, int32_t n, double seconds) {
    std::vector<Nuv_Lock*> own;
    for (int32_t t = 0; t < n; ++t) {
        own.push_back(l.lockCreate());
        l.lockRelease(own.back());
    }
    Nuv_Lock* shared = l.lockCreate();
    l.lockRelease(shared);
    Nuv_LockedQueue* queue = l.queueCreate();
    LockCosts c;
    c.own = PerOperation(n, seconds, [&](int32_t t) {
        l.lockAcquire(own[size_t(t)]);
        l.lockRelease(own[size_t(t)]);
    });
    c.shared = PerOperation(n, seconds, [&](int32_t) {
        l.lockAcquire(shared);
        l.lockRelease(shared);
    });
    c.queue = PerOperation(n, seconds, [&](int32_t) {
        l.queuePush(queue, shared);
        l.queuePop(queue);
    });
    l.queueDelete(queue);
    l.lockDelete(shared);
    for (Nuv_Lock* lock : own)
        l.lockDelete(lock);
    return c;
}

// Microseconds per Nuv_ScreenSetColorList of 256 colours without update, in
// a 320x240 window, each call with other colours.
double MeasureColorList(const Library& l, double seconds) {
    if (l.setMultithreaded)
        l.setMultithreaded(false);
    // The library's lines stay out of the results.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
    double us = -1;
    if (l.screenCreate("bench", 320, 240, 8)) {
        Nuv_ColorEntry colours[256];
        long calls = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point now = start;
        while (now - start < std::chrono::duration<double>(seconds)) {
            for (int32_t i = 0; i < 256; ++i)
                colours[i] = {(i + int32_t(calls)) & 255, (i * 7 + int32_t(calls)) & 255,
                              (i * 13) & 255};
            l.setColorList(colours, 0, 256, 0);
            ++calls;
            now = Clock::now();
        }
        us = std::chrono::duration<double, std::micro>(now - start).count() / double(calls);
        l.screenClose();
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return us;
}

} // namespace

int main(int argc, char** argv) {
    int32_t threads = 14;
    double seconds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
    }
    if (threads < 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: %s [--threads N] [--seconds S]\n", argv[0]);
        return 2;
    }
    nuv_test::XvfbServer x({"-screen", "0", "640x480x24"});
    if (!x.display) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    const Library libraries[] = {Open("Linux", NUV_LINUX_LIBRARY, false),
                                 Open("BeOS", NUV_BEOS_LIBRARY, true)};

    std::printf("%d threads, ns per pair for one thread (x std::mutex)\n", threads);
    const LockCosts m = MeasureMutex(threads, seconds);
    std::printf("%-10s %12s %12s %12s\n", "", "own lock", "shared lock", "queue");
    std::printf("%-10s %12.0f %12.0f %12.0f\n", "std::mutex", m.own, m.shared, m.queue);
    for (const Library& l : libraries) {
        const LockCosts c = MeasureLibrary(l, threads, seconds);
        std::printf("%-10s %6.0f (%4.1fx) %6.0f (%4.1fx) %6.0f (%4.1fx)\n", l.name, c.own,
                    c.own / m.own, c.shared, c.shared / m.shared, c.queue, c.queue / m.queue);
    }
    std::printf("\nNuv_ScreenSetColorList, 256 colours, no update: us per call\n");
    for (const Library& l : libraries)
        std::printf("%-10s %8.2f\n", l.name, MeasureColorList(l, seconds));
    return 0;
}
