#include <cstdint>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

#include "NuvLib/Core.h"
#include "support/ChildProcess.h"

#if defined(__SANITIZE_ADDRESS__)
// Let a failed allocation return null instead of ending the test.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

using nuv_test::RunInChild;

namespace {

int slots[8];
void* const a = &slots[0];
void* const b = &slots[1];
void* const c = &slots[2];
void* const x = &slots[3];

std::vector<void*> Items(const Nuv_List& list) {
    std::vector<void*> items;
    for (int32_t i = 0; i < list.CountItems(); ++i)
        items.push_back(list.ItemAt(i));
    return items;
}

void Fill(Nuv_List& list, std::initializer_list<void*> items) {
    for (void* item : items)
        list.AddItem(item);
}

using Items_t = std::vector<void*>;

TEST(List, GrowsInBlocksAndKeepsOrder) {
    for (int32_t blockSize : {10, 1, 3, 0, -4}) {
        Nuv_List list(blockSize);
        std::vector<void*> expected;
        for (int i = 0; i < 25; ++i) {
            void* item = reinterpret_cast<void*>(intptr_t(i) * 16);
            list.AddItem(item);
            expected.push_back(item);
        }
        EXPECT_EQ(Items(list), expected) << blockSize;
        list.MakeEmpty();
        EXPECT_TRUE(list.IsEmpty());
        list.AddItem(a);
        EXPECT_EQ(Items(list), Items_t({a})) << blockSize;
    }
}

TEST(List, InsertsBeforeTheIndex) {
    Nuv_List list(10);
    Fill(list, {a, b});
    list.AddItem(x, 0);
    EXPECT_EQ(Items(list), Items_t({x, a, b}));
    list.AddItem(c, 3);
    EXPECT_EQ(Items(list), Items_t({x, a, b, c}));
    list.AddItem(nullptr, 2);
    EXPECT_EQ(Items(list), Items_t({x, a, nullptr, b, c}));
}

TEST(List, InsertOutsideTheListEndsTheProcess) {
    for (int32_t index : {3, -1}) {
        auto child = RunInChild([index] {
            Nuv_List list(10);
            Fill(list, {a, b});
            list.AddItem(x, index);
            return 7;
        });
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_EQ(child.out, "ERROR: pos>count!\n");
    }
}

TEST(List, RemoveByIndex) {
    struct Case {
        int32_t index;
        void* removed;
        Items_t left;
    } cases[] = {{0, a, {b, c}},          {1, b, {a, c}},          {2, c, {a, b}},
                 {3, nullptr, {a, b, c}}, {5, nullptr, {a, b, c}}, {-1, nullptr, {a, b, c}}};
    for (const Case& cs : cases) {
        Nuv_List list(2);
        Fill(list, {a, b, c});
        EXPECT_EQ(list.RemoveItem(cs.index), cs.removed) << cs.index;
        EXPECT_EQ(Items(list), cs.left) << cs.index;
    }
}

TEST(List, RemoveByItemTakesTheFirstOccurrence) {
    Nuv_List list(10);
    Fill(list, {a, b, b});
    EXPECT_EQ(list.RemoveItem(b), b);
    EXPECT_EQ(Items(list), Items_t({a, b}));
    EXPECT_EQ(list.RemoveItem(x), nullptr);
    EXPECT_EQ(Items(list), Items_t({a, b}));
}

TEST(List, LookupsOutsideTheListGiveNull) {
    Nuv_List list(10);
    EXPECT_EQ(list.FirstItem(), nullptr);
    EXPECT_EQ(list.LastItem(), nullptr);
    EXPECT_EQ(list.ItemAt(0), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.HasItem(nullptr));
    Fill(list, {a, b});
    EXPECT_EQ(list.FirstItem(), a);
    EXPECT_EQ(list.LastItem(), b);
    EXPECT_EQ(list.ItemAt(2), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_TRUE(list.HasItem(b));
    EXPECT_FALSE(list.HasItem(x));
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.CountItems(), 2);
}

TEST(List, ReplaceOnlyInsideTheList) {
    Nuv_List list(10);
    Fill(list, {a, b});
    list.ReplaceItem(5, x);
    list.ReplaceItem(2, x);
    list.ReplaceItem(-1, x);
    EXPECT_EQ(Items(list), Items_t({a, b}));
    list.ReplaceItem(1, x);
    EXPECT_EQ(Items(list), Items_t({a, x}));
}

// An array that cannot grow leaves the list as it was; the item is dropped.
TEST(List, FailedGrowthDropsTheItem) {
    auto child = RunInChild([] {
#if !defined(__SANITIZE_ADDRESS__)
        rlimit limit{512 << 20, 512 << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 1;
#endif
        // 2^30 entries: far beyond the limit, and as bytes more than a 32-bit
        // size_t holds.
        Nuv_List list(1 << 30);
        list.AddItem(a);
        list.AddItem(b, 0);
        if (list.CountItems() != 0 || list.ItemAt(0) != nullptr || list.FirstItem() != nullptr)
            return 2;
        Nuv_List small(2);
        Fill(small, {a, b, c});
        return Items(small) == Items_t({a, b, c}) ? 0 : 3;
    });
    ASSERT_TRUE(child.exited) << child.err;
    EXPECT_EQ(child.status, 0) << child.err;
}

} // namespace
