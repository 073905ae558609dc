#include <climits>
#include <gtest/gtest.h>
#include <vector>

#include "NuvLib/Core.h"
#include "support/FailingAlloc.h"

namespace {

using Rects = std::vector<std::vector<int32_t>>;

Rects RectsOf(Nuv_Region& region) {
    Rects rects;
    for (int32_t i = 0; i < region.CountRects(); ++i) {
        const Nuv_RectStruct* r = region.RectAt(i);
        rects.push_back({r->left, r->top, r->right, r->bottom});
    }
    return rects;
}

void Add(Nuv_Region& region, const Rects& rects) {
    for (const auto& r : rects)
        region.AddRect(r[0], r[1], r[2], r[3]);
}

TEST(Region, KeepsRectanglesAsAddedInOrder) {
    Nuv_Region region;
    EXPECT_EQ(region.CountRects(), 0);
    EXPECT_EQ(region.RectAt(0), nullptr);
    Rects added;
    for (int32_t i = 0; i < 25; ++i)
        added.push_back({i, -i, i * 3, i % 2}); // neither sorted nor normalised
    added.push_back(added[3]);
    Add(region, added);
    EXPECT_EQ(RectsOf(region), added);
    EXPECT_EQ(region.RectAt(26), nullptr);
    EXPECT_EQ(region.RectAt(-1), nullptr);

    region.RectAt(24)->right = 99;
    EXPECT_EQ(region.RectAt(24)->right, 99);

    region.MakeEmpty();
    EXPECT_EQ(region.CountRects(), 0);
    Add(region, {{1, 2, 3, 4}});
    EXPECT_EQ(RectsOf(region), Rects({{1, 2, 3, 4}}));
}

TEST(Region, ScaleMultipliesEveryCoordinate) {
    Nuv_Region region;
    Add(region, {{3, 4, 10, 20}, {-1, 0, 1, 2}});
    region.Scale(1);
    EXPECT_EQ(RectsOf(region), Rects({{3, 4, 10, 20}, {-1, 0, 1, 2}}));
    region.Scale(2);
    EXPECT_EQ(RectsOf(region), Rects({{6, 8, 20, 40}, {-2, 0, 2, 4}}));
    region.Scale(0);
    EXPECT_EQ(RectsOf(region), Rects({{0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(Region, ScaleWrapsLikeA32BitProduct) {
    Nuv_Region region;
    Add(region, {{INT32_MAX, INT32_MIN, 0x40000000, -1}});
    region.Scale(2);
    EXPECT_EQ(RectsOf(region), Rects({{-2, 0, INT32_MIN, -2}}));
}

TEST(Region, AndRegionIntersectsOthersRectanglesFirst) {
    struct Case {
        const char* name;
        Rects mine, other, result;
    } cases[] = {
        {"empty other", {{0, 0, 10, 10}}, {}, {}},
        {"empty this", {}, {{0, 0, 10, 10}}, {}},
        {"two of this",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         {{5, 5, 25, 15}},
         {{5, 5, 10, 10}, {20, 5, 25, 10}}},
        {"touching", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {{10, 0, 10, 10}}},
        {"apart", {{0, 0, 10, 10}}, {{11, 0, 20, 10}}, {}},
        {"apart vertically", {{0, 0, 10, 10}}, {{0, 11, 10, 20}}, {}},
        {"two by two",
         {{0, 0, 10, 10}, {5, 5, 15, 15}},
         {{2, 2, 12, 12}, {8, 8, 20, 20}},
         {{2, 2, 10, 10}, {5, 5, 12, 12}, {8, 8, 10, 10}, {8, 8, 15, 15}}},
    };
    for (const Case& c : cases) {
        Nuv_Region mine, other;
        Add(mine, c.mine);
        Add(other, c.other);
        mine.AndRegion(&other);
        EXPECT_EQ(RectsOf(mine), c.result) << c.name;
        EXPECT_EQ(RectsOf(other), c.other) << c.name;
    }
}

TEST(Region, AndRegionWithItself) {
    Nuv_Region region;
    Add(region, {{0, 0, 10, 10}, {20, 0, 30, 10}});
    region.AndRegion(&region);
    EXPECT_EQ(RectsOf(region), Rects({{0, 0, 10, 10}, {20, 0, 30, 10}}));
}

// Whichever allocation fails, no exception leaves the region: it is left
// empty, and usable again once memory is back.
TEST(Region, RunningOutOfMemoryLeavesItEmpty) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        nuv_test::FailAllocation(n);
        Nuv_Region region; // the list (1)
        region.AddRect(0, 0, 10, 10);
        nuv_test::FailAllocation(0);
        EXPECT_EQ(RectsOf(region).size(), n == 1 ? 1u : 0u);
        region.AddRect(1, 1, 2, 2);
        EXPECT_EQ(RectsOf(region).back(), std::vector<int32_t>({1, 1, 2, 2}));
    }
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Nuv_Region mine, other;
        Add(mine, {{0, 0, 10, 10}, {20, 0, 30, 10}});
        Add(other, {{5, 5, 25, 15}});
        // The new list (1), its array (2), a rectangle (2 or 3).
        nuv_test::FailAllocation(n);
        mine.AndRegion(&other);
        nuv_test::FailAllocation(0);
        EXPECT_EQ(RectsOf(mine), Rects());
        Add(mine, {{1, 2, 3, 4}});
        EXPECT_EQ(RectsOf(mine), Rects({{1, 2, 3, 4}}));
    }
}

} // namespace
