// The BeOS deliverable when a kit call or an allocation fails: a clear
// line and a failure result, or a game that goes on; never a crash, an
// exception out of the library, or a game that cannot end.

#include <gtest/gtest.h>

#include <OS.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>
#include <utility>

#include "BeGame.h"
#include "ScreenGame.h"
#include "support/FailingAlloc.h"

using namespace nuv_test;

// The C++ allocations go through the same failing allocator, so that a
// throwing new fails where the library uses one; each counts for its
// caller.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size) {
    void* block =
        AllocationFails(__builtin_return_address(0)) ? nullptr : __libc_malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocationFails(__builtin_return_address(0)) ? nullptr : __libc_malloc(size ? size : 1);
}
#endif

// The library's semaphores are made through this definition: the one
// named failingSem cannot be made.
std::atomic<const char*> failingSem{nullptr};

extern "C" sem_id create_sem(int32 count, const char* name) {
    using Create = sem_id (*)(int32, const char*);
    static const auto kits = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "create_sem"));
    const char* failing = failingSem.load();
    if (failing && name && std::strcmp(name, failing) == 0)
        return B_NO_MEMORY;
    return kits(count, name);
}

namespace {

ChildResult Play(std::function<int()> game, std::function<void()> before = {}) {
    GameOptions options;
    options.before = [before] {
        bekits_set_desktop_mode(800, 600, 32);
        if (before)
            before();
    };
    options.timeoutMs = 10000;
    return RunGame(GameRoot(), std::move(game), options);
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Sides below 1 are refused as on the other deliverables.
TEST(BeFailure, BadSizesAreRefused) {
    const ChildResult r = Play([] {
        const int32_t sizes[][2] = {{0, 0}, {-5, -5}, {320, 0}, {16384, 10}};
        for (const auto& size : sizes)
            if (Nuv_ScreenCreate("bad", size[0], size[1], 8) || Nuv_Screen)
                return 10;
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    for (const char* line :
         {"Nuv_ScreenCreate: bad size 0x0\n", "Nuv_ScreenCreate: bad size -5x-5\n",
          "Nuv_ScreenCreate: bad size 320x0\n", "Nuv_ScreenCreate: bad size 16384x10\n"})
        EXPECT_TRUE(Has(r.out, line)) << line << r.out;
}

// Each screen semaphore that cannot be made refuses the screen, in a
// window with the blitter and without, and in full screen; the game can
// then go on without one.
TEST(BeFailure, ScreenSemaphoreThatCannotBeMadeRefusesTheScreen) {
    const struct {
        const char* name;
        bool blitter, full;
    } cases[] = {{"Bitmap sem", true, false},
                 {"Bitmap sem", false, false},
                 {"Start Blit sem", true, false},
                 {"Blit Done Sem", true, false},
                 {"Direct Drawing Semaphore", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " blitter " << c.blitter);
        const ChildResult r = Play([c] {
            Nuv_ScreenSetMultithreaded(c.blitter);
            Nuv_ScreenSetFullscreen(c.full);
            failingSem = c.name;
            const bool made = Nuv_ScreenCreate("no sem", 160, 100, 8);
            failingSem = nullptr;
            return made || Nuv_Screen ? 10 : 0;
        });
        EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
        EXPECT_TRUE(Has(r.out, "Nuv_ScreenCreate: Failed\n")) << r.out;
    }
}

// "MouseThread" that cannot start: the screen is refused when it is made,
// and a switch to full screen is refused, leaving the window with its input.
std::atomic<int32_t> keysSeen{0};
void OnKey(int32_t, int32_t, int32_t, int32_t, int32_t) {
    ++keysSeen;
}

TEST(BeFailure, InputThreadThatCannotStartFailsTheScreenOrTheSwitch) {
    ChildResult r = Play([] {
        Nuv_ScreenSetMultithreaded(false);
        bekits_fail_spawn_named("MouseThread");
        if (Nuv_ScreenCreate("no input", 160, 100, 8) || Nuv_Screen)
            return 10;
        return 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "ACK! Couldn't start MouseThread\nNuv_ScreenCreate: Failed\n")) << r.out;

    r = Play([] {
        Nuv_HookSetEventKey(OnKey);
        if (!Nuv_ScreenCreate("switch", 160, 100, 8))
            return 10;
        Nuv_ScreenShow(true);
        bekits_fail_spawn_named("MouseThread");
        const bool full = Nuv_ScreenSetFullscreen(true);
        const int result = full || Nuv_ScreenIsFullscreen() ? 11 : !Tap(0x3c) ? 12 : 0;
        Nuv_ScreenClose();
        return result != 0 ? result : keysSeen == 2 ? 0 : 13;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "ACK! Couldn't start MouseThread\nNuv_ScreenSetFullscreen: Failed\n"))
        << r.out;
}

// A sound stream whose lock cannot be made is a failed stream.
TEST(BeFailure, SoundStreamWithoutItsLockFails) {
    const ChildResult r = Play([] {
        // A device that always plays, so that only the lock can fail.
        bekits_set_sound_capture((GameRoot() / "capture.wav").c_str());
        bekits_fail_sems(1);
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(
            44100, 16, 2, [](void*, void*, int32_t bytes) { return bytes; }, nullptr);
        Nuv_SoundStreamDelete(stream);
        return stream ? 10 : 0;
    });
    EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Couldn't start sound streamer\n")) << r.out;
}

bool Ours(const Dl_info& caller) {
    return caller.dli_fname && std::strstr(caller.dli_fname, "libNuvLib_BeOS");
}

bool OursOrTheKits(const Dl_info& caller) {
    return Ours(caller) || (caller.dli_fname && (std::strstr(caller.dli_fname, "libbekits") ||
                                                 std::strstr(caller.dli_fname, "libstdc++")));
}

// Whichever of the library's (or the kits') allocations fails while a window
// or a full screen is made, creation gives a working screen, or one line and
// false with no screen; the game goes on either way.
TEST(BeFailure, ScreenSurvivesAnyFailedAllocation) {
    if (!kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    using Case = std::pair<bool, bool (*)(const Dl_info&)>;
    for (auto [full, filter] : {Case{false, Ours}, Case{true, Ours}, Case{false, OursOrTheKits},
                                Case{true, OursOrTheKits}}) {
        SCOPED_TRACE(testing::Message() << full << (filter == Ours ? " ours" : " with the kits'"));
        const auto game = [full = full, filter = filter](long n) {
            return [full, filter, n] {
                Nuv_ScreenSetFullscreen(full);
                FailAllocation(n, filter);
                const bool created = Nuv_ScreenCreate("short", 160, 100, 8);
                const long counted = AllocationsSinceArmed();
                FailAllocation(0);
                std::printf("counted %ld, created %d\n", counted, int(created));
                if (!created)
                    return Nuv_Screen ? 10 : 0;
                Nuv_ScreenShow(true);
                SetTestPalette();
                Fill(1);
                Nuv_ScreenFlip();
                Nuv_ScreenClose();
                return 0;
            };
        };
        const ChildResult all = Play(game(0));
        ASSERT_TRUE(all.exited && all.status == 0) << all.out << all.err;
        const long count = std::atol(all.out.substr(all.out.find("counted ") + 8).c_str());
        ASSERT_GE(count, 5) << all.out;
        for (long n = 1; n <= count; ++n) {
            const ChildResult r = Play(game(n));
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
            EXPECT_TRUE(r.exited && r.status == 0) << r.out << r.err;
            // A screen refused says so.
            EXPECT_TRUE(Has(r.out, "created 1") || Has(r.out, "Nuv_ScreenCreate: Failed\n"))
                << r.out;
        }
    }
}

// The application object itself cannot be made: a line and status 1.
TEST(BeFailure, ApplicationThatCannotBeMadeEndsWithAFailure) {
    if (!kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    const ChildResult r = Play([] { return 0; }, [] { FailAllocation(1, Ours); });
    EXPECT_TRUE(r.exited && r.status == 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "ACK! Couldn't create the application\nNuv_Main returned 1\n")) << r.out;
}

} // namespace
