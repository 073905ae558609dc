#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "NuvLib/Core.h"

namespace {

int slots[3];

TEST(LockedQueue, FirstInFirstOut) {
    Nuv_LockedQueue* queue = Nuv_LockedQueueCreate();
    EXPECT_TRUE(Nuv_LockedQueueIsEmpty(queue));
    EXPECT_EQ(Nuv_LockedQueuePop(queue), nullptr);
    for (int& slot : slots)
        Nuv_LockedQueuePush(queue, &slot);
    EXPECT_FALSE(Nuv_LockedQueueIsEmpty(queue));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Nuv_LockedQueueCount(queue), 3 - i);
        EXPECT_EQ(Nuv_LockedQueuePop(queue), &slots[i]);
    }
    EXPECT_EQ(Nuv_LockedQueueCount(queue), 0);
    EXPECT_TRUE(Nuv_LockedQueueIsEmpty(queue));
    EXPECT_EQ(Nuv_LockedQueuePop(queue), nullptr);
    Nuv_LockedQueueDelete(queue);
}

TEST(LockedQueue, NullIsQueuedLikeAnyItem) {
    Nuv_LockedQueue* queue = Nuv_LockedQueueCreate();
    Nuv_LockedQueuePush(queue, nullptr);
    EXPECT_EQ(Nuv_LockedQueueCount(queue), 1);
    EXPECT_FALSE(Nuv_LockedQueueIsEmpty(queue));
    EXPECT_EQ(Nuv_LockedQueuePop(queue), nullptr);
    EXPECT_TRUE(Nuv_LockedQueueIsEmpty(queue));
    Nuv_LockedQueueDelete(queue);
}

// The queue never owns its items: stack addresses left in it must not be
// freed by the delete.
TEST(LockedQueue, DeleteLeavesItemsAloneAndAcceptsNull) {
    Nuv_LockedQueueDelete(nullptr);
    Nuv_LockedQueue* queue = Nuv_LockedQueueCreate();
    for (int i = 0; i < 25; ++i)
        Nuv_LockedQueuePush(queue, &slots[i % 3]);
    Nuv_LockedQueueDelete(queue);
}

// Items carry their producer and sequence number; every item must arrive
// exactly once, and each consumer sees one producer's items in the order they
// were pushed.
TEST(LockedQueue, ManyProducersAndConsumersLoseAndDuplicateNothing) {
    constexpr int kProducers = 4, kConsumers = 4, kItems = 3000;
    Nuv_LockedQueue* queue = Nuv_LockedQueueCreate();
    std::atomic<int> received{0};
    std::vector<std::vector<uintptr_t>> got(kConsumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([=] {
            for (int i = 0; i < kItems; ++i)
                Nuv_LockedQueuePush(queue, reinterpret_cast<void*>(uintptr_t(p) << 24 | (i + 1)));
        });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            while (received.load() < kProducers * kItems) {
                if (void* item = Nuv_LockedQueuePop(queue)) {
                    got[c].push_back(reinterpret_cast<uintptr_t>(item));
                    received.fetch_add(1);
                } else {
                    Nuv_TimeSleepMS(0);
                    std::this_thread::yield();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> seen(size_t(kProducers) * kItems, 0);
    for (const auto& items : got) {
        std::vector<uintptr_t> last(kProducers, 0);
        for (uintptr_t item : items) {
            uintptr_t producer = item >> 24, sequence = item & 0xffffffu;
            ASSERT_LT(producer, uintptr_t(kProducers));
            ASSERT_GE(sequence, 1u);
            ASSERT_LE(sequence, uintptr_t(kItems));
            EXPECT_GT(sequence, last[producer]);
            last[producer] = sequence;
            ++seen[producer * kItems + sequence - 1];
        }
    }
    for (int count : seen)
        ASSERT_EQ(count, 1);
    EXPECT_TRUE(Nuv_LockedQueueIsEmpty(queue));
    Nuv_LockedQueueDelete(queue);
}

} // namespace
