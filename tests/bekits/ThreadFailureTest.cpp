// A system that starts no further thread: spawn_thread and the streaming
// game sound's StartPlaying report B_NO_MORE_THREADS, as documented, and
// nothing is thrown; a window server that cannot start ends the program
// with a line, as a program without its app_server cannot go on; a scripted
// user that cannot start is left out with a line. The program's pthread_create
// stands in for the C library's and fails on demand (not in the sanitizer builds, whose own
// pthread_create must not be bypassed).

#include <BeKitsControl.h>
#include <OS.h>
#include <StreamingGameSound.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kThreadFailures = false;
#else
constexpr bool kThreadFailures = true;
#endif

std::atomic<bool> failThreads{false};
// Threads still started while failThreads is set.
std::atomic<int> threadsLeft{0};
std::atomic<int32> hookCalls{0};

int32 Nothing(void*) {
    return 0;
}

void Hook(void*, void*, size_t, BStreamingGameSound*) {
    ++hookCalls;
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*body)(void*), void* argument) {
    if (failThreads && threadsLeft-- <= 0)
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, body, argument);
}
#endif

namespace {

TEST(ThreadFailure, CallsThatStartThreadsReportNoMoreThreads) {
    if (!kThreadFailures)
        GTEST_SKIP() << "the sanitizer's pthread_create cannot be made to fail";
    // Played to a capture: no device is reached.
    nuv_test::TempDir dir;
    bekits_set_sound_capture((dir / "out.wav").c_str());
    failThreads = true;
    EXPECT_EQ(spawn_thread(Nothing, "refused", B_NORMAL_PRIORITY, nullptr), B_NO_MORE_THREADS);
    gs_audio_format format = {44100.0f, 2, gs_audio_format::B_GS_S16,
                              gs_audio_format::B_GS_LITTLE_ENDIAN, 0};
    std::unique_ptr<BStreamingGameSound> sound(new (std::nothrow)
                                                   BStreamingGameSound(64, &format, 2));
    ASSERT_EQ(sound->SetStreamHook(Hook, nullptr), B_OK);
    EXPECT_EQ(sound->StartPlaying(), B_NO_MORE_THREADS);
    EXPECT_FALSE(sound->IsPlaying());
    failThreads = false;
    // The system has room again: the same calls work.
    thread_id thread = spawn_thread(Nothing, "started", B_NORMAL_PRIORITY, nullptr);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(resume_thread(thread), B_OK);
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_EQ(hookCalls.load(), 0);
    bekits_set_sound_capture(nullptr);
}

TEST(ThreadFailure, WindowServerThatCannotStartEndsTheProgramWithALine) {
    if (!kThreadFailures)
        GTEST_SKIP() << "the sanitizer's pthread_create cannot be made to fail";
    auto child = nuv_test::RunInChild([] {
        failThreads = true;
        new BWindow(BRect(0, 0, 99, 99), "window", B_TITLED_WINDOW, 0);
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "bekits: the window server cannot start its thread\n");
}

TEST(ThreadFailure, AScriptedUserThatCannotStartIsLeftOutWithALine) {
    if (!kThreadFailures)
        GTEST_SKIP() << "the sanitizer's pthread_create cannot be made to fail";
    nuv_test::TempDir dir;
    const std::string script = dir / "script";
    std::FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("echo scripted\n", file);
    std::fclose(file);
    auto child = nuv_test::RunInChild([&] {
        setenv("BEKITS_SCRIPT", script.c_str(), 1);
        // The window server's own thread starts; the script's does not.
        threadsLeft = 1;
        failThreads = true;
        const status_t status = bekits_set_desktop_mode(320, 240, 32);
        failThreads = false;
        return status == B_OK ? 0 : 2;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err, "bekits: the scripted user cannot start its thread\n");
}

} // namespace
