#include <atomic>
#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NuvLib/Core.h"
#include "support/ChildProcess.h"
#include "support/FailingAlloc.h"

using nuv_test::RunInChild;

namespace {

struct Waiter {
    Nuv_Lock* lock;
    std::atomic<int> acquired{0};
};

int32_t AcquireTwice(void* arg) {
    auto* waiter = static_cast<Waiter*>(arg);
    for (int i = 0; i < 2; ++i) {
        if (!Nuv_LockAcquire(waiter->lock))
            return -1;
        waiter->acquired.fetch_add(1);
    }
    return 0;
}

// Long enough for a waiter that was not blocked to have got through.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Waits up to 10 s for the waiter to get through count acquisitions: on a
// loaded machine a woken thread may take longer than Settle to run.
bool Reaches(const Waiter& waiter, int count) {
    for (int i = 0; i < 1000 && waiter.acquired.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return waiter.acquired.load() >= count;
}

TEST(Lock, NewLockIsHeldAndEachReleaseLetsOneAcquirerThrough) {
    Waiter waiter;
    waiter.lock = Nuv_LockCreate();
    ASSERT_NE(waiter.lock, nullptr);
    Nuv_ThreadHandle thread = Nuv_ThreadSpawn(AcquireTwice, "waiter", &waiter);
    ASSERT_NE(thread, 0);
    Settle();
    EXPECT_EQ(waiter.acquired.load(), 0);
    Nuv_LockRelease(waiter.lock);
    EXPECT_TRUE(Reaches(waiter, 1));
    Settle();
    EXPECT_EQ(waiter.acquired.load(), 1);
    Nuv_LockRelease(waiter.lock);
    EXPECT_EQ(Nuv_ThreadWait(thread), 0);
    EXPECT_EQ(waiter.acquired.load(), 2);
    Nuv_LockDelete(waiter.lock);
}

TEST(Lock, ReleasesAddUpAndAnyThreadMayRelease) {
    Nuv_Lock* lock = Nuv_LockCreate();
    std::thread([lock] {
        Nuv_LockRelease(lock);
        Nuv_LockRelease(lock);
    }).join();
    EXPECT_TRUE(Nuv_LockAcquire(lock));
    EXPECT_TRUE(Nuv_LockAcquire(lock));
    Nuv_LockDelete(lock);
}

TEST(Lock, NullHandleIsNotValid) {
    EXPECT_FALSE(Nuv_LockAcquire(nullptr));
    Nuv_LockRelease(nullptr);
    Nuv_LockDelete(nullptr);
}

struct Counter {
    Nuv_Lock* lock;
    long value = 0;
};

int32_t CountUnderLock(void* arg) {
    auto* counter = static_cast<Counter*>(arg);
    for (int i = 0; i < 20000; ++i) {
        Nuv_LockAcquire(counter->lock);
        ++counter->value;
        Nuv_LockRelease(counter->lock);
    }
    return 0;
}

TEST(Lock, ExcludesOtherThreads) {
    Counter counter;
    counter.lock = Nuv_LockCreate();
    Nuv_LockRelease(counter.lock);
    std::vector<Nuv_ThreadHandle> threads;
    for (int i = 0; i < 6; ++i)
        threads.push_back(Nuv_ThreadSpawn(CountUnderLock, "counter", &counter));
    for (Nuv_ThreadHandle thread : threads)
        EXPECT_EQ(Nuv_ThreadWait(thread), 0);
    EXPECT_EQ(counter.value, 6 * 20000);
    Nuv_LockDelete(counter.lock);
}

int32_t ReturnArg(void* arg) {
    return int32_t(reinterpret_cast<intptr_t>(arg));
}

int32_t ExitWithArg(void* arg) {
    Nuv_ThreadExit(int32_t(reinterpret_cast<intptr_t>(arg)));
    return -100; // never reached
}

TEST(Thread, WaitGivesTheResultReturnedOrPassedToExit) {
    struct Case {
        Nuv_ThreadFunc fn;
        intptr_t result;
    } cases[] = {{ReturnArg, 5},
                 {ReturnArg, -3},
                 {ReturnArg, INT32_MIN},
                 {ExitWithArg, 7},
                 {ExitWithArg, INT32_MAX}};
    for (const Case& c : cases) {
        Nuv_ThreadHandle thread = Nuv_ThreadSpawn(c.fn, "t", reinterpret_cast<void*>(c.result));
        ASSERT_GT(thread, 0);
        EXPECT_EQ(Nuv_ThreadWait(thread), c.result);
    }
}

// The thread's own name, as ps -L and debuggers show it.
int32_t NameIs(void* expected) {
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::string(name) == static_cast<const char*>(expected);
}

TEST(Thread, CarriesItsName) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {{"IO_Thread", "IO_Thread"},
                 {"a name longer than the kernel's", "a name longer t"}};
    for (const auto& c : cases) {
        Nuv_ThreadHandle handle = Nuv_ThreadSpawn(NameIs, c.given, const_cast<char*>(c.shown));
        ASSERT_NE(handle, 0);
        EXPECT_EQ(Nuv_ThreadWait(handle), 1) << c.given;
    }
}

TEST(Thread, HandlesAreDistinctPositiveNumbers) {
    std::set<Nuv_ThreadHandle> handles;
    for (int i = 0; i < 20; ++i)
        handles.insert(Nuv_ThreadSpawn(ReturnArg, "t", reinterpret_cast<void*>(intptr_t(i))));
    EXPECT_EQ(handles.size(), 20u);
    EXPECT_GT(*handles.begin(), 0);
    int32_t sum = 0;
    for (Nuv_ThreadHandle handle : handles)
        sum += Nuv_ThreadWait(handle);
    EXPECT_EQ(sum, 19 * 20 / 2);
}

TEST(Thread, SpawnThatCannotStartReturnsZeroAndSaysSo) {
    auto child = RunInChild([] {
        // A default stack larger than the address space: no thread can start.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        if (pthread_attr_setstacksize(&attr, SIZE_MAX & ~size_t(0xfff)) != 0 ||
            pthread_setattr_default_np(&attr) != 0)
            return 1;
        return Nuv_ThreadSpawn(ReturnArg, "t", nullptr) == 0 ? 0 : 2;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_ThreadSpawn: unimplemented\n");
}

// A thread without a function would have nothing to run.
TEST(Thread, SpawnWithoutAFunctionReturnsZeroAndSaysSo) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nuv_ThreadSpawn(nullptr, "t", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Nuv_ThreadSpawn: unimplemented\n");
}

// The threads of this process.
int TaskCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Whichever allocation fails, a spawn that reports 0 has started nothing,
// and one that reports a handle has started its thread.
TEST(Thread, SpawnThatRunsOutOfMemoryStartsNothing) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    for (long n = 1; n <= 6; ++n) {
        auto child = RunInChild([n] {
            static std::atomic<int> ran{0};
            Nuv_Lock* hold = Nuv_LockCreate();
            const int before = TaskCount();
            nuv_test::FailAllocation(n);
            Nuv_ThreadHandle thread = Nuv_ThreadSpawn(
                [](void* lock) -> int32_t {
                    ran = 1;
                    Nuv_LockAcquire(static_cast<Nuv_Lock*>(lock));
                    return 9;
                },
                "t", hold);
            nuv_test::FailAllocation(0);
            if (thread == 0)
                return TaskCount() == before && ran == 0 ? 0 : 1;
            Nuv_LockRelease(hold);
            return Nuv_ThreadWait(thread) == 9 && ran == 1 ? 2 : 3;
        });
        ASSERT_TRUE(child.exited) << n;
        EXPECT_TRUE(child.status == 0 || child.status == 2) << n << ": " << child.status;
        EXPECT_EQ(child.out, child.status == 0 ? "Nuv_ThreadSpawn: unimplemented\n" : "") << n;
    }
}

int32_t WaitForSelf(void* handle) {
    return Nuv_ThreadWait(*static_cast<std::atomic<Nuv_ThreadHandle>*>(handle));
}

// An unknown handle, one already joined, and a thread waiting for itself all
// fail with -1 and the line; the thread stays joinable by others.
TEST(Thread, WaitThatCannotJoinReturnsMinusOneAndSaysSo) {
    auto child = RunInChild([] {
        Nuv_ThreadHandle done = Nuv_ThreadSpawn(ReturnArg, "t", nullptr);
        int passed = 0;
        passed += Nuv_ThreadWait(done) == 0;
        passed += Nuv_ThreadWait(done) == -1;
        passed += Nuv_ThreadWait(0) == -1;
        passed += Nuv_ThreadWait(123456) == -1;
        std::atomic<Nuv_ThreadHandle> self{0};
        // The thread reads its own handle only after it is stored.
        Nuv_Lock* start = Nuv_LockCreate();
        struct Self {
            std::atomic<Nuv_ThreadHandle>* handle;
            Nuv_Lock* start;
        } arg{&self, start};
        Nuv_ThreadHandle thread = Nuv_ThreadSpawn(
            [](void* p) -> int32_t {
                auto* s = static_cast<Self*>(p);
                Nuv_LockAcquire(s->start);
                return WaitForSelf(s->handle) == -1 ? 77 : 0;
            },
            "self", &arg);
        self = thread;
        Nuv_LockRelease(start);
        passed += Nuv_ThreadWait(thread) == 77;
        Nuv_LockDelete(start);
        return passed;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 5);
    EXPECT_EQ(child.out, "Nuv_ThreadWait: unimplemented\n"
                         "Nuv_ThreadWait: unimplemented\n"
                         "Nuv_ThreadWait: unimplemented\n"
                         "Nuv_ThreadWait: unimplemented\n");
}

int32_t SpawnAndWait(void*) {
    int32_t sum = 0;
    for (int i = 0; i < 50; ++i)
        sum += Nuv_ThreadWait(Nuv_ThreadSpawn(ReturnArg, "t", reinterpret_cast<void*>(1)));
    return sum;
}

TEST(Thread, SpawnAndWaitFromManyThreadsAtOnce) {
    std::vector<Nuv_ThreadHandle> threads;
    for (int i = 0; i < 8; ++i)
        threads.push_back(Nuv_ThreadSpawn(SpawnAndWait, "spawner", nullptr));
    for (Nuv_ThreadHandle thread : threads)
        EXPECT_EQ(Nuv_ThreadWait(thread), 50);
}

} // namespace
