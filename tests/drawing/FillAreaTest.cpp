// fill_area on one-bit bitmaps, against a plain breadth-first fill; its
// errors end the process, so they run in a child.

#include "NuvLib/Pixmap.h"
#include "support/ChildProcess.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <random>
#include <utility>
#include <vector>

namespace {

// Runs a flood fill over small in-memory bitmaps and compares the bytes it leaves with known
// counts or with a slow queue-based reference. Each row takes pitch bytes, and whole byte vectors
// are compared where padding matters, so stray writes past the width also show. Calls that must be
// refused run in a child process, whose exit status, signal and printed text are examined by the
// parent.
struct Bitmap {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;

    // The vector zero-fills its bytes, so a new bitmap has every pixel clear. The size is widened
    // to size_t before the multiplication.
    Bitmap(int32_t width, int32_t height, int32_t pitch)
        : width(width), height(height), pitch(pitch), bytes(size_t(pitch) * height) {}
    // The leftmost pixel is the top bit of its byte: x = 10 lies in byte 1 under mask 0x80 >> 2 =
    // 0x20. Nothing checks the range, so callers must.
    bool isSet(int32_t x, int32_t y) const {
        return bytes[size_t(y) * pitch + x / 8] & (0x80 >> (x % 8));
    }
    void set(int32_t x, int32_t y) { bytes[size_t(y) * pitch + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    // Counts only columns below width, so padding bits at a row's end never add to the result.
    int countRow(int32_t y) const {
        int n = 0;
        for (int32_t x = 0; x < width; ++x)
            n += isSet(x, y);
        return n;
    }
    int count() const {
        int n = 0;
        for (int32_t y = 0; y < height; ++y)
            n += countRow(y);
        return n;
    }
};

// What the scan-line fill must give: every clear pixel 4-connected to the
// start; a start on a set pixel seeds the clear run to its right instead.
Bitmap breadthFirstFill(Bitmap b, int32_t x, int32_t y) {
    std::deque<std::pair<int32_t, int32_t>> pending;
    if (!b.isSet(x, y))
        pending.push_back({x, y});
    else
        for (int32_t c = x + 1; c < b.width && !b.isSet(c, y); ++c)
            pending.push_back({c, y});
    // A pixel can be queued several times by different neighbours. The isSet test discards the
    // repeats when they are popped, and since each pixel is set only once, the queue runs dry.
    while (!pending.empty()) {
        auto [px, py] = pending.front();
        pending.pop_front();
        // The range tests come first because isSet would index outside the vector for a neighbour
        // beyond an edge.
        if (px < 0 || py < 0 || px >= b.width || py >= b.height || b.isSet(px, py))
            continue;
        b.set(px, py);
        pending.insert(pending.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
    }
    return b;
}

TEST(FillArea, FillsABlankBitmap) {
    Bitmap b(16, 16, 2);
    fill_area(b.bytes.data(), 16, 16, 1, 2, 5, 5, 1);
    EXPECT_EQ(256, b.count());
}

TEST(FillArea, StopsAtAFullRow) {
    Bitmap b(16, 16, 2);
    for (int32_t x = 0; x < 16; ++x)
        b.set(x, 8);
    fill_area(b.bytes.data(), 16, 16, 1, 2, 5, 5, 1);
    // Row 8 was set by hand and rows 0 to 7 by the fill, so rows up to 8 count 16. Rows 9 to 15
    // are cut off and stay at 0.
    for (int32_t y = 0; y < 16; ++y)
        EXPECT_EQ(y <= 8 ? 16 : 0, b.countRow(y)) << "row " << y;
}

TEST(FillArea, StartOnASetPixelFillsFromTheRunToItsRight) {
    // Column 4 is a wall, pixel (8, 3) another; the start (4, 3) is on the wall.
    Bitmap b(16, 8, 2);
    for (int32_t y = 0; y < 8; ++y)
        b.set(4, y);
    b.set(8, 3);
    fill_area(b.bytes.data(), 16, 8, 1, 2, 4, 3, 1);
    EXPECT_EQ(breadthFirstFill(b, 4, 3).bytes, b.bytes);
    EXPECT_FALSE(b.isSet(0, 0)); // left of the wall
    // The run right of the start covers columns 5 to 7 and ends at (8, 3). The fill gets past that
    // single pixel through the rows above and below it.
    EXPECT_TRUE(b.isSet(15, 7)); // around the second wall
}

TEST(FillArea, MatchesABreadthFirstFillOnRandomBitmaps) {
    std::mt19937 rng(5);
    // Widths that end inside a byte, so the bits past the width must stay.
    for (int32_t width : {1, 7, 13, 29, 64}) {
        for (int trial = 0; trial < 40; ++trial) {
            const int32_t height = 1 + int32_t(rng() % 30);
            // Width 13 needs (13 + 7) / 8 = 2 bytes; the random extra byte gives rows with a spare
            // byte that must stay zero.
            const int32_t pitch = (width + 7) / 8 + int32_t(rng() % 2);
            Bitmap b(width, height, pitch);
            const unsigned density = 2 + rng() % 4; // one pixel in `density` set
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (rng() % density == 0)
                        b.set(x, y);
            const int32_t x = int32_t(rng() % width), y = int32_t(rng() % height);
            // The expected result is taken first, because fill_area changes b in place.
            const Bitmap expected = breadthFirstFill(b, x, y);
            fill_area(b.bytes.data(), width, height, 1, pitch, x, y, 3);
            ASSERT_EQ(expected.bytes, b.bytes)
                << width << " x " << height << " from (" << x << ", " << y << ")";
        }
    }
}

TEST(FillArea, ColourZeroChangesNothing) {
    Bitmap b(16, 16, 2);
    b.set(3, 3);
    const std::vector<uint8_t> before = b.bytes;
    testing::internal::CaptureStdout();
    fill_area(b.bytes.data(), 16, 16, 1, 2, 5, 5, 0);
    std::fflush(stdout);
    EXPECT_EQ("fill area mono black\n", testing::internal::GetCapturedStdout());
    // The start (5, 5) is clear, so a fill that did run would show up here.
    EXPECT_EQ(before, b.bytes);
}

struct BadCall {
    const char* what;
    int32_t width, height, bpp, pitch, x, y;
};

TEST(FillArea, InvalidArgumentsEndTheProcess) {
    // Static storage lets the child's lambda name the array without capturing it. Its address is
    // part of the expected text, so parent and child must see it at the same place.
    static uint8_t bits[32];
    char address[32];
    std::snprintf(address, sizeof address, "%08" PRIxPTR, reinterpret_cast<uintptr_t>(bits));
    const std::string error = std::string("fill_area(") + address;
    const std::vector<std::pair<BadCall, std::string>> calls = {
        {{"x = width", 16, 16, 1, 2, 16, 0}, error + ",16,16,1,2,16,0,1) error\n"},
        {{"x < 0", 16, 16, 1, 2, -1, 0}, error + ",16,16,1,2,-1,0,1) error\n"},
        {{"y = height", 16, 16, 1, 2, 0, 16}, error + ",16,16,1,2,0,16,1) error\n"},
        {{"y < 0", 16, 16, 1, 2, 0, -1}, error + ",16,16,1,2,0,-1,1) error\n"},
        {{"width 0", 0, 16, 1, 2, 0, 0}, error + ",0,16,1,2,0,0,1) error\n"},
        {{"pitch 0", 16, 16, 1, 0, 0, 0}, error + ",16,16,1,0,0,0,1) error\n"},
        {{"bpp 0", 16, 16, 0, 2, 0, 0}, error + ",16,16,0,2,0,0,1) error\n"},
    };
    for (const auto& [call, line] : calls) {
        // The init-capture gives the lambda an ordinary reference, since C++17 does not let a
        // lambda capture a structured binding directly.
        const nuv_test::ChildResult child = nuv_test::RunInChild([&call = call] {
            fill_area(bits, call.width, call.height, call.bpp, call.pitch, call.x, call.y, 1);
            // Reached only if fill_area returns; 99 cannot be mistaken for the expected status 1.
            return 99;
        });
        EXPECT_TRUE(child.exited) << call.what;
        EXPECT_EQ(1, child.status) << call.what;
        EXPECT_EQ(line + "ERROR: fill_area error!\n", child.out) << call.what;
    }

    const nuv_test::ChildResult nullBitmap = nuv_test::RunInChild([] {
        fill_area(nullptr, 16, 16, 1, 2, 0, 0, 1);
        return 99;
    });
    EXPECT_EQ(1, nullBitmap.status);
    EXPECT_EQ("fill_area(00000000,16,16,1,2,0,0,1) error\nERROR: fill_area error!\n",
              nullBitmap.out);
}

TEST(FillArea, NoExceptionLeavesItWhenSeedsCannotBeAllocated) {
    const nuv_test::ChildResult child = nuv_test::RunInChild([] {
        uint8_t bits[2 * 16] = {};
        // The bitmap lives on the stack, so the fill is handed valid memory whatever happens to
        // the heap.
        nuv_test::FailAllocationsOver(0);
        try {
            fill_area(bits, 16, 16, 1, 2, 5, 5, 1);
        } catch (...) {
            return 1;
        }
        return 2;
    });
    // Status 1 would mean an exception got out and 2 that the call returned; the test wants
    // neither, but an abort.
    EXPECT_FALSE(child.exited) << "status " << child.status;
    EXPECT_EQ(SIGABRT, child.signal);
}

TEST(FillArea, DepthOtherThanOneEndsTheProcess) {
    const nuv_test::ChildResult child = nuv_test::RunInChild([] {
        // Sixteen bytes per row suit 16 pixels of 8 bits, so the depth is the only thing left to
        // object to. Unlike depth 0 above, it prints no argument line.
        uint8_t bits[16 * 16] = {};
        fill_area(bits, 16, 16, 8, 16, 0, 0, 1);
        return 99;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(1, child.status);
    EXPECT_EQ("ERROR: fill_area, bpp!=1\n", child.out);
}

} // namespace
