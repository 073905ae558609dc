// The application object, the game on "Main Thread", the thread list and
// the application's end.

#include <Application.h>
#include <OS.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <unistd.h>

#include "beos/BeGame.h"

namespace {

using nuv_test::GameOptions;
using nuv_test::MakeOnRoot;
using nuv_test::RunGame;
using nuv_test::TempDir;

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeOnRoot(root, "/boot/apps/Game/game", true); }
    TempDir root;
};

TEST_F(AppTest, GameRunsOnMainThreadInTheProgramDirectory) {
    const std::string expected = "/boot/apps/Game";
    auto result = RunGame(root, [&] {
        char cwd[PATH_MAX];
        char path[256], data[256];
        if (getcwd(cwd, sizeof cwd) == nullptr || expected != cwd)
            return 10;
        if (find_thread("Main Thread") != find_thread(nullptr))
            return 11;
        if (!Nuv_GetAppPath(path) || std::string(path) != "/boot/apps/Game/game")
            return 12;
        if (!Nuv_GetLocalDataPath("x", data) || std::string(data) != "/boot/apps/Game")
            return 13;
        return 3;
    });
    ASSERT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.status, 3) << result.out;
    EXPECT_EQ(result.out, "Nuv_Main returned 3\n");
}

TEST_F(AppTest, FileInTheRootKeepsTheCurrentDirectory) {
    MakeOnRoot(root, "/game", true);
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    GameOptions options;
    options.appPath = "/game";
    auto result = RunGame(
        root,
        [&] {
            char cwd[PATH_MAX];
            return getcwd(cwd, sizeof cwd) != nullptr && std::string(cwd) == before ? 0 : 1;
        },
        options);
    EXPECT_TRUE(result.exited && result.status == 0) << result.out;
}

// The program path is refused rather than cut or written past the buffer.
TEST_F(AppTest, ProgramPathThatCannotBeUsedEndsBeforeTheGame) {
    std::string longDir = "/boot/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    MakeOnRoot(root, longDir);
    struct Case {
        std::string appPath;
        std::string out;
    } cases[] = {
        {"/nowhere/game", "init check failed\nACK! Couldn't find path!"},
        {longDir + "/" + std::string(40, 'g'), "ACK! Couldn't find path!"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        options.appPath = c.appPath;
        auto result = RunGame(
            root,
            [] {
                std::printf("game ran\n");
                return 0;
            },
            options);
        EXPECT_TRUE(result.exited) << c.appPath;
        EXPECT_EQ(result.status, 1) << c.appPath;
        EXPECT_EQ(result.out, c.out) << c.appPath;
    }
}

// Without room for "Main Thread" the game never runs, the application
// quits and Nuv_Main reports the failure.
TEST_F(AppTest, MainThreadThatCannotStartEndsTheApplication) {
    GameOptions options;
    options.before = [] { bekits_fail_spawns(1); };
    auto result = RunGame(
        root,
        [] {
            std::printf("game ran\n");
            return 0;
        },
        options);
    EXPECT_TRUE(result.exited && result.status == 1) << result.out << result.err;
    EXPECT_EQ(result.out, "ACK! error resuming thread!\nACK! Couldn't launch Main Thread\n"
                          "Nuv_Main returned 1\n");
}

// A thread that cannot be resumed leaves no record behind, so the
// application still quits when the game returns.
TEST_F(AppTest, ThreadThatCannotBeResumedLeavesTheListEmpty) {
    GameOptions options;
    options.timeoutMs = 5000;
    auto result = RunGame(
        root,
        [] {
            bekits_fail_resumes(1);
            Nuv_ThreadHandle worker =
                Nuv_ThreadSpawn([](void*) -> int32_t { return 0; }, "worker", nullptr);
            std::printf("spawned %d\n", int(worker));
            return 0;
        },
        options);
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "ACK! error resuming thread!\nspawned 0\nNuv_Main returned 0\n");
}

TEST_F(AppTest, GameThatReturnsAtOnceEndsTheApplication) {
    auto result = RunGame(root, [] { return 0; });
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Nuv_Main returned 0\n");
}

// A thread started just before the game returns keeps the application
// alive until it ends.
TEST_F(AppTest, ApplicationLivesWhileAnotherLibraryThreadRuns) {
    auto result = RunGame(root, [] {
        Nuv_ThreadSpawn(
            [](void*) -> int32_t {
                snooze(200000);
                std::printf("worker done, application %s\n", be_app != nullptr ? "up" : "gone");
                return 0;
            },
            "worker", nullptr);
        return 0;
    });
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "worker done, application up\nNuv_Main returned 0\n");
}

std::atomic<int> windowQuitRequests{0};

class GameWindow : public BWindow {
  public:
    GameWindow() : BWindow(BRect(0, 0, 99, 99), "game", B_TITLED_WINDOW, 0) {}
    bool QuitRequested() override {
        ++windowQuitRequests;
        return false;
    }
};

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 400 && !condition(); ++i)
        snooze(5000);
    return condition();
}

// A quit request from outside is passed to the game window, or refused
// while there is none; the application lives on either way.
TEST_F(AppTest, QuitRequestGoesToTheWindowAndTheApplicationStays) {
    auto result = RunGame(root, [] {
        be_app->PostMessage(B_QUIT_REQUESTED);
        snooze(100000);
        if (be_app == nullptr)
            return 10;
        auto* window = new GameWindow;
        window->Show();
        be_app->PostMessage(B_QUIT_REQUESTED);
        be_app->PostMessage(B_QUIT_REQUESTED);
        if (!WaitFor([] { return windowQuitRequests == 2; }))
            return 11;
        window->Lock();
        window->Quit();
        return be_app != nullptr && be_app->CountWindows() == 0 ? 0 : 12;
    });
    EXPECT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.status, 0) << result.out;
}

TEST_F(AppTest, ThreadExitEndsTheThreadWithResultZero) {
    auto result = RunGame(root, [] {
        Nuv_ThreadHandle worker = Nuv_ThreadSpawn(
            [](void*) -> int32_t {
                Nuv_ThreadExit(7);
                std::printf("after Nuv_ThreadExit\n");
                return 5;
            },
            "worker", nullptr);
        if (worker == 0)
            return 10;
        int32_t waited = Nuv_ThreadWait(worker);
        std::printf("waited %d, again %d\n", int(waited), int(Nuv_ThreadWait(worker)));
        return 0;
    });
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "waited 0, again -1\nNuv_Main returned 0\n");
}

// The message loop's own thread, and a thread the library did not start.
TEST_F(AppTest, ThreadExitOutsideALibraryThreadCallsTheDebugger) {
    GameOptions options;
    options.before = [] {
        Nuv_ThreadExit(1);
        std::printf("returned, debugger %d '%s'\n", int(bekits_debugger_count()),
                    nuv_test::DebuggerLast().c_str());
    };
    auto result = RunGame(
        root,
        [] {
            std::thread other([] { Nuv_ThreadExit(2); });
            other.join();
            std::printf("debugger %d '%s'\n", int(bekits_debugger_count()),
                        nuv_test::DebuggerLast().c_str());
            return 0;
        },
        options);
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Couldn't find thread!\nreturned, debugger 1 'test'\n"
                          "Couldn't find thread!\ndebugger 2 'test'\nNuv_Main returned 0\n");
}

// Without a debugger to continue from, the debugger stops the program; the
// lines printed before it have arrived, although standard output is a pipe.
TEST_F(AppTest, DebuggerStopsTheProgramUnlessContinued) {
    auto result = RunGame(root, [] {
        bekits_debugger_record(false);
        std::thread other([] { Nuv_ThreadExit(2); });
        other.join();
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, SIGTRAP);
    EXPECT_EQ(result.out, "Couldn't find thread!\n");
    EXPECT_NE(result.err.find("debugger: test"), std::string::npos) << result.err;
}

// Many threads starting and ending at once, some of them waited for: each
// runs once, and the application quits after the last.
std::atomic<int> ran{0};

TEST_F(AppTest, ThreadListUnderManyThreads) {
    GameOptions options;
    options.after = [] { std::printf("ran %d\n", ran.load()); };
    auto result = RunGame(
        root,
        [] {
            auto leaf = [](void*) -> int32_t {
                ++ran;
                return 1;
            };
            auto branch = [](void* leafFunction) -> int32_t {
                auto fn = reinterpret_cast<Nuv_ThreadFunc>(leafFunction);
                Nuv_ThreadHandle waited = Nuv_ThreadSpawn(fn, "leaf", nullptr);
                Nuv_ThreadSpawn(fn, "leaf", nullptr);
                ++ran;
                return Nuv_ThreadWait(waited);
            };
            Nuv_ThreadHandle threads[40];
            for (Nuv_ThreadHandle& thread : threads)
                thread = Nuv_ThreadSpawn(branch, "branch", reinterpret_cast<void*>(+leaf));
            int sum = 0;
            for (int i = 0; i < 20; ++i)
                sum += Nuv_ThreadWait(threads[i]);
            std::printf("waited %d\n", sum);
            // The other branches and leaves finish on their own.
            return 0;
        },
        options);
    EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
    EXPECT_EQ(result.out, "waited 20\nran 120\nNuv_Main returned 0\n");
}

} // namespace
