// The QNX paths and stubs, each as a game under Nuv_Main in a child.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <photon/Control.h>

#include "NuvLib/Core.h"
#include "NuvLib/Pixmap.h"
#include "NuvLib/QNX.h"
#include "QnxGame.h"
#include "support/TempDir.h"

using nuv_test::TempDir;
using qnx_test::RunGame;

namespace {

// What _cmdname reports, and the directory the game starts in.
std::string cmdname, startDir;

// Runs the game in a child process, so that the command name and the working directory set here
// leave the test process as it was. Both are set before Nuv_Main, in the order a real start would
// have them. The exit status tells where a run went wrong: 99 if the start directory cannot be
// entered, and 40 or more if Nuv_Main comes back with a result of 0 or more. A test that expects
// status 0 therefore also checks that Nuv_Main ends the process with the game's own result.
nuv_test::ChildResult RunFrom(Nuv_GameMainFunc game) {
    return nuv_test::RunInChild([&] {
        PhCtlSetCmdname(cmdname.c_str());
        if (chdir(startDir.c_str()) != 0)
            return 99;
        char arg0[] = "game";
        char* argv[] = {arg0, nullptr};
        return 40 + Nuv_Main(1, argv, game);
    });
}

// An ASSERT in a helper returns from the helper alone, so the calling test goes on after a failure
// here.
void MakeFile(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0755);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

// Changes directory before and between its questions.
int AsksAfterChangingDirectory(int, char**) {
    char app[4096], data[4096];
    // Leaving the start directory first shows that the path was settled at startup: a relative
    // command name resolved only now would be looked up from the root and come out wrong.
    Nuv_DirectoryChange("/");
    Nuv_GetAppPath(app);
    std::printf("app=%s\n", app);
    // A change that fails must report false and leave the recorded path alone, which is why the
    // path is asked for a second time below.
    std::printf("change: %d\n", Nuv_DirectoryChange("/nonexistent") ? 1 : 0);
    Nuv_GetAppPath(app);
    bool found = Nuv_GetLocalDataPath(nullptr, data);
    std::printf("app=%s\ndata %d=%s\n", app, found ? 1 : 0, data);
    return 0;
}

TEST(QnxPaths, AppPathIsTheCanonicalPathTheProgramStartedFrom) {
    TempDir tmp;
    ASSERT_EQ(mkdir((tmp / "bin").c_str(), 0777), 0);
    MakeFile(tmp / "bin/game");
    struct Case {
        std::string cmdname, app;
    } cases[] = {
        // Relative to the directory the process started in, made canonical.
        {"./bin/../bin/game", tmp / "bin/game"},
        // Absolute: kept as it is.
        {tmp / "bin/../bin/game", tmp / "bin/../bin/game"},
    };
    // The child reads startDir and cmdname when it runs, so both must be set before each call of
    // RunFrom.
    startDir = tmp.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdname);
        cmdname = c.cmdname;
        auto child = RunFrom(AsksAfterChangingDirectory);
        ASSERT_TRUE(child.exited) << child.signal;
        EXPECT_EQ(child.status, 0);
        // The data path is expected to be the application path without its last component:
        // bin/../bin/game gives bin/../bin, with the dots kept as they were.
        std::string dir = c.app.substr(0, c.app.rfind('/'));
        // The line that announces a directory change is printed for the failing change too.
        EXPECT_EQ(child.out, "Change dir to '/'\napp=" + c.app +
                                 "\nChange dir to '/nonexistent'\nchange: 0\napp=" + c.app +
                                 "\ndata 1=" + dir + "\n");
    }
}

// A path longer than the 255 characters the path holds is not recorded,
// whether _cmdname gives it or realpath makes it: never cut, never written
// past the buffer.
TEST(QnxPaths, OverlongPathIsNotRecorded) {
    TempDir tmp;
    std::string deep = tmp.path(), relative = ".";
    // Each round adds 30 characters. From a temporary path of 20, nine rounds reach 290 and the
    // tenth 320, well past the limit. The directories are made one level at a time, because mkdir
    // does not create missing parents.
    while (deep.size() < 300) {
        deep += "/directory-name-of-some-length";
        relative += "/directory-name-of-some-length";
        ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
    }
    MakeFile(deep + "/game");
    startDir = tmp.path();
    // The two names lead to the same file, once in absolute form and once relative to the start
    // directory.
    for (const std::string& path : {deep + "/game", relative + "/game"}) {
        SCOPED_TRACE(path);
        cmdname = path;
        auto child = RunFrom([](int, char**) {
            // The preset text shows that the call writes an empty string and does not simply leave
            // the buffer alone. The data buffer starts without a value, so its content is not
            // printed.
            char app[4096] = "untouched", data[4096];
            Nuv_GetAppPath(app);
            bool found = Nuv_GetLocalDataPath(nullptr, data);
            std::printf("app='%s' data %d\n", app, found ? 1 : 0);
            return 0;
        });
        ASSERT_TRUE(child.exited) << child.signal;
        EXPECT_EQ(child.out, "EEP! no / in Data Path!\napp='' data 0\n");
    }
}

TEST(QnxPaths, ConfigPathIsUnderDotPh) {
    TempDir tmp;
    ASSERT_EQ(mkdir((tmp / "home").c_str(), 0777), 0);
    startDir = tmp.path();
    // The command name matters little here, since the configuration path is built from HOME and
    // the names passed in.
    cmdname = "/game";
    struct Case {
        std::string home, path, made;
    } cases[] = {
        {"", "./.ph/game/prefs", tmp / ".ph/game"},
        {tmp / "home", tmp / "home/.ph/game/prefs", tmp / "home/.ph/game"},
    };
    const char* oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    std::string savedHome = oldHome != nullptr ? oldHome : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        // An empty string in the table stands for HOME not being set at all. The path is then
        // relative, and its directory appears under the start directory.
        if (c.home.empty())
            unsetenv("HOME");
        else
            setenv("HOME", c.home.c_str(), 1);
        auto child = RunFrom([](int, char**) {
            char path[4096], cd[64];
            bool made = Nuv_MakeConfigDirPath("game", "prefs", path);
            std::printf("%d %s\n", made ? 1 : 0, path);
            std::printf("%d %s\n", Nuv_GetCDPath("volume", cd) ? 1 : 0, cd);
            return 0;
        });
        ASSERT_TRUE(child.exited) << child.signal;
        EXPECT_EQ(child.out, "1 " + c.path + "\n1 ../Zucd\n");
        // The directory outlives the child that made it, so the test process can look for it
        // afterwards.
        struct stat made;
        EXPECT_TRUE(stat(c.made.c_str(), &made) == 0 && S_ISDIR(made.st_mode)) << c.made;
    }
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// The stubs: those with argument types report and return, the others end
// the process.
TEST(QnxServices, StubsReportWhatTheyCannotDo) {
    startDir = "/";
    cmdname = "/game";
    auto child = RunFrom([](int, char**) {
        // The outputs start with recognisable values, 5, 6 and 9. Finding them again in the
        // printed line shows that the stubs wrote nothing through the pointers they were given.
        int width = 5, height = 6;
        uint8_t map[256] = {9};
        int alert = Nuv_Alert("text", "a", "b", "c");
        int info = Nuv_ImageFileGetInfo("f.png", &width, &height);
        int load = Nuv_ImageFileLoad("f.png", map, 1, 1, 24);
        bool held = Nuv_KeyGetMap(map);
        std::printf("%d %d %d %d %d %d %d\n", alert, info, load, held, map[0], width, height);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_Alert: Unimplemented\nNuv_ImageFileGetInfo: Unimplemented\n"
                         "Nuv_ImageFileLoad: Unimplemented\nNuv_KeyGetMap: Unimplemented\n"
                         "0 -1 -1 0 9 5 6\n");
}

TEST(QnxServices, UntypedStubsAndTheAlertEndTheProcess) {
    startDir = "/";
    cmdname = "/game";
    // These calls pass fewer arguments than those in the test above and so reach the other stubs.
    // The lambdas capture nothing, which lets them convert to the plain function pointer that
    // Nuv_Main takes.
    struct Case {
        Nuv_GameMainFunc game;
        int status;
        const char* out;
    } cases[] = {
        {[](int, char**) { return Nuv_Alert("text"); }, 0, "Nuv_Alert\n"},
        {[](int, char**) { return Nuv_ImageFileGetInfo("pic.png"); }, 1,
         "Nuv_ImageFileGetInfo 'pic.png' not implemented\n"},
        {[](int, char**) { return Nuv_ImageFileLoad("pic.png", nullptr); }, 1,
         "Nuv_ImageFileLoad 'pic.png' not implemented\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        auto child = RunFrom(c.game);
        ASSERT_TRUE(child.exited) << child.signal;
        EXPECT_EQ(child.status, c.status);
        EXPECT_EQ(child.out, c.out);
    }
}

// The QNX routine table takes no MMX routine.
TEST(QnxRoutineTable, TakesPlainX86RoutinesOnly) {
#if defined(__i386__) || defined(__x86_64__)
    // Only the function pointers are compared and no routine is called, so no pixmap and no child
    // process is needed.
    EXPECT_EQ(Nuv_PixmapConvertRect8to16, Nuv_X86_PixmapConvertRect8to16);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32, Nuv_X86_PixmapConvertRect8to32);
    EXPECT_EQ(Nuv_PixmapCopyRect8, Nuv_X86_PixmapCopyRect8);
    EXPECT_EQ(Nuv_PixmapCopyRect8MaskSource, Nuv_X86_PixmapCopyRect8MaskSource);
    EXPECT_EQ(Nuv_PixmapFillRect8, Nuv_X86_PixmapFillRect8);
#endif
    // These entries hold the C routines on every processor, so they are checked outside the
    // condition.
    EXPECT_EQ(Nuv_PixmapConvertRect8to8, Nuv_C_PixmapConvertRect8to8);
    EXPECT_EQ(Nuv_PixmapConvertRect8to8x2, Nuv_C_PixmapConvertRect8to8x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to16x2, Nuv_C_PixmapConvertRect8to16x2);
    EXPECT_EQ(Nuv_PixmapConvertRect8to32x2, Nuv_C_PixmapConvertRect8to32x2);
}

} // namespace
