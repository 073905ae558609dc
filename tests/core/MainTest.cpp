#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using nuv_test::ChildResult;
using nuv_test::RunInChild;
using nuv_test::TempDir;

namespace {

void MakeFile(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0755);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

void MakeDir(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path;
}

// The game's main: reports what it was given and where it runs.
int ReportingGame(int argc, char** argv) {
    char app[Nuv_PathSize], cwd[4096];
    Nuv_GetAppPath(app);
    std::printf("game %d %s\napp=%s\ncwd=%s\n", argc, argv[argc - 1], app,
                getcwd(cwd, sizeof cwd) ? cwd : "?");
    return 42;
}

// Runs Nuv_Main in a child with argv {program, "arg"}, the given PATH (unset
// when null) and current directory.
ChildResult RunMain(const std::string& program, const char* path, const std::string& cwd) {
    return RunInChild([&] {
        if (path != nullptr)
            setenv("PATH", path, 1);
        else
            unsetenv("PATH");
        if (chdir(cwd.c_str()) != 0)
            return 99;
        std::string arg0 = program, arg1 = "arg";
        char* argv[] = {&arg0[0], &arg1[0], nullptr};
        return Nuv_Main(2, argv, ReportingGame);
    });
}

std::string Report(const std::string& app, const std::string& cwd) {
    return "game 2 arg\napp=" + app + "\ncwd=" + cwd + "\n";
}

TEST(Main, SearchesPathInOrderAndKeepsTheCurrentDirectory) {
    TempDir tmp;
    MakeDir(tmp / "games");
    MakeDir(tmp / "games/game"); // not a regular file: passed over
    MakeDir(tmp / "bin");
    MakeFile(tmp / "bin/game");
    MakeFile(tmp / "later");
    std::string path = tmp / "games" + ":" + tmp / "bin" + ":" + tmp.path();
    auto child = RunMain("game", path.c_str(), "/");
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 42);
    EXPECT_EQ(child.out, "should check '" + tmp / "games/game" + "'\n" + "should check '" +
                             tmp / "bin/game" + "'\n" + "success\n" +
                             Report(tmp / "bin/game", "/"));
}

TEST(Main, RelativeStartMakesTheProgramDirectoryCurrent) {
    TempDir tmp;
    MakeDir(tmp / "play");
    MakeDir(tmp / "play/bin");
    MakeFile(tmp / "play/bin/game");
    struct Case {
        const char* program;
        const char* path;
        std::string cwd;
        std::string printed;
        std::string app, newCwd;
    } cases[] = {
        {"./game", "/nowhere", tmp / "play/bin", "", tmp / "play/bin/game", tmp / "play/bin"},
        {"bin/game", "/nowhere", tmp / "play", "", tmp / "play/bin/game", tmp / "play/bin"},
        // A relative PATH entry gives a relative work path.
        {"game", "bin", tmp / "play", "should check 'bin/game'\nsuccess\n", tmp / "play/bin/game",
         tmp / "play/bin"},
        {"game", ".", tmp / "play/bin", "should check './game'\nsuccess\n", tmp / "play/bin/game",
         tmp / "play/bin"},
    };
    for (const Case& c : cases) {
        auto child = RunMain(c.program, c.path, c.cwd);
        ASSERT_TRUE(child.exited) << c.program;
        EXPECT_EQ(child.status, 42) << c.program;
        EXPECT_EQ(child.out, c.printed + Report(c.app, c.newCwd)) << c.program;
    }
}

TEST(Main, AbsoluteStartIsRecordedAsGiven) {
    TempDir tmp;
    // Neither normalised nor checked.
    auto child = RunMain("/opt/../usr/games/game", "/nowhere", tmp.path());
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 42);
    EXPECT_EQ(child.out, Report("/opt/../usr/games/game", tmp.path()));
}

TEST(Main, ProgramNotFoundEndsBeforeTheGameRuns) {
    TempDir tmp;
    struct Case {
        const char* path;
        std::string printed;
    } cases[] = {
        {nullptr, ""},
        {"/nowhere", "should check '/nowhere/game'\n"},
    };
    for (const Case& c : cases) {
        auto child = RunMain("game", c.path, tmp.path());
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_EQ(child.out, c.printed + "app path not found!\n");
    }
}

// Buffers hold 255 characters; longer paths are never cut into a wrong one.
TEST(Main, OverlongPathsAreNotRecordedNorConsidered) {
    TempDir tmp;
    MakeDir(tmp / "bin");
    MakeFile(tmp / "bin/game");
    std::string longDir = "/" + std::string(300, 'd');
    std::string path = longDir + ":" + tmp / "bin";
    auto found = RunMain("game", path.c_str(), "/");
    ASSERT_TRUE(found.exited);
    EXPECT_EQ(found.status, 42);
    EXPECT_EQ(found.out,
              "should check '" + tmp / "bin/game" + "'\nsuccess\n" + Report(tmp / "bin/game", "/"));

    std::string longProgram = longDir + "/game";
    auto absolute = RunMain(longProgram, "/nowhere", "/");
    ASSERT_TRUE(absolute.exited);
    EXPECT_EQ(absolute.status, 42);
    EXPECT_EQ(absolute.out, "game 2 arg\napp=\ncwd=/\n");

    std::string longName(300, 'g');
    auto bare = RunMain(longName, tmp.path().c_str(), "/");
    ASSERT_TRUE(bare.exited);
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.out, "app path not found!\n");
}

TEST(Main, CurrentDirectoryTooLongLeavesTheAppPathEmpty) {
    TempDir tmp;
    std::string deep = tmp.path();
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'x');
        MakeDir(deep);
    }
    MakeFile(deep + "/game");
    auto child = RunMain("./game", "/nowhere", deep);
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 42);
    EXPECT_EQ(child.out, Report("", deep));
}

TEST(Main, CurrentDirectoryPlusNameTooLongLeavesTheAppPathEmpty) {
    TempDir tmp;
    std::string dir = tmp.path();
    while (dir.size() < 250) {
        dir += "/" + std::string(std::min<size_t>(40, 250 - dir.size()), 'y');
        MakeDir(dir);
    }
    std::string name(10, 'n');
    MakeFile(dir + "/" + name);
    ASSERT_LT(dir.size(), Nuv_PathSize);
    auto child = RunMain("./" + name, "/nowhere", dir);
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 42);
    EXPECT_EQ(child.out, Report("", dir));
}

} // namespace
