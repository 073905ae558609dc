#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

using nuv_test::RunInChild;

namespace {

TEST(ChildProcess, CapturesStatusAndBothStreamsApart) {
    std::printf("parent, unflushed ");
    auto child = RunInChild([] {
        std::printf("out");
        std::fprintf(stderr, "err");
        return 3;
    });
    std::printf("\n");
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 3);
    EXPECT_EQ(child.out, "out");
    EXPECT_EQ(child.err, "err");
    EXPECT_FALSE(child.timedOut);
}

// More than a pipe holds must not stall the child.
TEST(ChildProcess, CapturesLargeOutput) {
    auto child = RunInChild([] {
        for (int i = 0; i < 100000; ++i)
            std::fputs("0123456789", stdout);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.out.size(), 1000000u);
}

TEST(ChildProcess, ReportsSignalsAndTimeouts) {
    auto killed = RunInChild([] {
        std::raise(SIGABRT);
        return 0;
    });
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, SIGABRT);

    auto stuck = RunInChild(
        [] {
            for (;;)
                pause();
            return 0;
        },
        200);
    EXPECT_TRUE(stuck.timedOut);
    EXPECT_EQ(stuck.signal, SIGKILL);
}

// True once pid has ended: gone, or a zombie its new parent has not reaped.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    return !(stat >> pidField >> name >> state) || state == "Z";
}

// A test killed mid-way (a timeout) leaves no server of its own running.
TEST(ServerProcess, EndsWithTheProcessThatStartedIt) {
    auto child = RunInChild([] {
        const pid_t server =
            nuv_test::StartServer({"sleep", "60"}, nuv_test::EnvironmentWithout({}));
        // Killed only once the server runs the program, not before its exec.
        std::string comm;
        for (int i = 0; i < 1000 && comm != "sleep"; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::ifstream("/proc/" + std::to_string(server) + "/comm") >> comm;
        }
        std::printf("%d", int(server));
        std::fflush(stdout);
        std::raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(child.signal, SIGKILL);
    const pid_t server = pid_t(std::stoi(child.out));
    ASSERT_GT(server, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Ended(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Ended(server));
}

// Nor a child of its own that was still running.
TEST(ChildProcess, EndsWithTheProcessThatStartedIt) {
    nuv_test::TempDir dir;
    const std::string pidFile = dir / "child.pid";
    auto outer = RunInChild([&] {
        std::thread([&] {
            RunInChild([&] {
                std::ofstream(pidFile) << getpid() << std::endl;
                for (;;)
                    pause();
                return 0;
            });
        }).detach();
        for (int i = 0; i < 1000; i++) {
            std::ifstream in(pidFile);
            int pid = 0;
            if (in >> pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(outer.signal, SIGKILL);
    int inner = 0;
    ASSERT_TRUE(std::ifstream(pidFile) >> inner);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Ended(inner) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Ended(inner));
}

} // namespace
