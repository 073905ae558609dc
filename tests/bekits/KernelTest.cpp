// Kernel Kit semaphores as a BeOS program uses them.

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(KernelSemaphore, DeletedIdStaysStaleWhenItsSlotIsReused) {
    const sem_id first = create_sem(1, "first");
    ASSERT_GT(first, 0);
    ASSERT_EQ(delete_sem(first), B_OK);
    // Enough new semaphores to reuse every freed slot.
    std::vector<sem_id> later;
    for (int i = 0; i < 100; ++i) {
        later.push_back(create_sem(1, "later"));
        ASSERT_GT(later.back(), 0);
        ASSERT_NE(later.back(), first);
        ASSERT_EQ(delete_sem(later.back()), B_OK);
    }
    EXPECT_EQ(acquire_sem(first), B_BAD_SEM_ID);
    EXPECT_EQ(release_sem(first), B_BAD_SEM_ID);
    EXPECT_EQ(delete_sem(first), B_BAD_SEM_ID);
    EXPECT_EQ(acquire_sem(0), B_BAD_SEM_ID);
    EXPECT_EQ(acquire_sem(-1), B_BAD_SEM_ID);
}

TEST(KernelSemaphore, DeleteWakesEveryWaiterWithBadId) {
    const sem_id sem = create_sem(0, "waited for");
    std::atomic<int> failed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] { failed += acquire_sem(sem) == B_BAD_SEM_ID; });
    // Deleting before they wait is as good as after: both end in the error.
    ASSERT_EQ(delete_sem(sem), B_OK);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(failed.load(), 4);
}

// Releases one at a time must reach a waiter for two as well as waiters for
// one, and a timed wait gives up only while the count is short.
TEST(KernelSemaphore, CountsReachWaitersForOneAndForSeveral) {
    const sem_id sem = create_sem(0, "counted");
    std::thread two([&] { EXPECT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK); });
    std::vector<std::thread> ones;
    for (int i = 0; i < 3; ++i)
        ones.emplace_back([&] { EXPECT_EQ(acquire_sem(sem), B_OK); });
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(release_sem(sem), B_OK);
    two.join();
    for (std::thread& t : ones)
        t.join();
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000), B_TIMED_OUT);
    ASSERT_EQ(release_sem(sem), B_OK);
    EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000), B_OK);
    EXPECT_EQ(delete_sem(sem), B_OK);
}

} // namespace
