#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using nuv_test::RunInChild;
using nuv_test::TempDir;

namespace {

bool IsDir(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

void MakeFile(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

TEST(Paths, AppPathIsEmptyUntilRecorded) {
    char dst[Nuv_PathSize] = "junk";
    EXPECT_TRUE(Nuv_GetAppPath(dst));
    EXPECT_STREQ(dst, "");
}

TEST(Paths, LocalDataPathIsTheProgramDirectory) {
    struct Case {
        const char* app;
        bool ok;
        const char* dst;
        const char* printed;
    } cases[] = {
        {"/usr/local/games/foo/foo", true, "/usr/local/games/foo", ""},
        {"/foo", true, "", ""},
        {"foo", false, "foo", "EEP! no / in Data Path!\n"},
        {"", false, "", "EEP! no / in Data Path!\n"},
    };
    for (const Case& c : cases) {
        auto child = RunInChild([&c] {
            std::strcpy(Nuv_AppPath, c.app);
            char dst[Nuv_PathSize];
            bool ok = Nuv_GetLocalDataPath(nullptr, dst);
            return ok == c.ok && std::strcmp(dst, c.dst) == 0 ? 0 : 1;
        });
        ASSERT_TRUE(child.exited) << c.app;
        EXPECT_EQ(child.status, 0) << c.app;
        EXPECT_EQ(child.out, c.printed) << c.app;
    }
}

TEST(Paths, ConfigDirPathUnderHome) {
    TempDir home;
    auto child = RunInChild([&home] {
        setenv("HOME", home.path().c_str(), 1);
        char dst[1024];
        bool ok = Nuv_MakeConfigDirPath("mygame", "prefs.txt", dst);
        std::printf("%d %s\n", ok, dst);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.out, "1 " + home / ".gameprefs/mygame/prefs.txt" + "\n");
    EXPECT_TRUE(IsDir(home / ".gameprefs"));
    EXPECT_TRUE(IsDir(home / ".gameprefs/mygame"));
    EXPECT_FALSE(Exists(home / ".gameprefs/mygame/prefs.txt"));
}

TEST(Paths, ConfigDirPathWithoutHomeIsRelative) {
    TempDir cwd;
    auto child = RunInChild([&cwd] {
        unsetenv("HOME");
        if (chdir(cwd.path().c_str()) != 0)
            return 1;
        char dst[1024];
        bool ok = Nuv_MakeConfigDirPath("mygame", "prefs.txt", dst);
        std::printf("%d %s\n", ok, dst);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "1 ./.gameprefs/mygame/prefs.txt\n");
    EXPECT_TRUE(IsDir(cwd / ".gameprefs/mygame"));
}

TEST(Paths, CDPathIsFixed) {
    for (const char* volume : {"ZUCD", "", static_cast<const char*>(nullptr)}) {
        char dst[Nuv_PathSize] = "";
        EXPECT_TRUE(Nuv_GetCDPath(volume, dst));
        EXPECT_STREQ(dst, "../Zucd");
    }
}

TEST(Paths, DirectoryExists) {
    TempDir tmp;
    MakeFile(tmp / "file");
    EXPECT_TRUE(Nuv_DirectoryExists("/"));
    EXPECT_TRUE(Nuv_DirectoryExists("."));
    EXPECT_TRUE(Nuv_DirectoryExists(tmp.path().c_str()));
    EXPECT_FALSE(Nuv_DirectoryExists((tmp / "file").c_str()));
    EXPECT_FALSE(Nuv_DirectoryExists((tmp / "missing").c_str()));
    EXPECT_FALSE(Nuv_DirectoryExists(""));
}

TEST(Paths, DirectoryMakeCreatesEveryMissingLevel) {
    TempDir tmp;
    EXPECT_TRUE(Nuv_DirectoryMake((tmp / "a/b/c").c_str()));
    EXPECT_TRUE(IsDir(tmp / "a/b/c"));
    // All there already, and a trailing or doubled '/'.
    EXPECT_TRUE(Nuv_DirectoryMake((tmp / "a/b/c").c_str()));
    EXPECT_TRUE(Nuv_DirectoryMake((tmp / "a//d/").c_str()));
    EXPECT_TRUE(IsDir(tmp / "a/d"));
}

TEST(Paths, DirectoryMakeStopsAtTheFirstFailure) {
    TempDir tmp;
    MakeFile(tmp / "file");
    EXPECT_FALSE(Nuv_DirectoryMake((tmp / "file/x/y").c_str()));
    EXPECT_FALSE(Exists(tmp / "file/x"));
    EXPECT_FALSE(Nuv_DirectoryMake(""));

    // The first component of a relative path is not created.
    auto child = RunInChild([&tmp] {
        if (chdir(tmp.path().c_str()) != 0)
            return 2;
        return Nuv_DirectoryMake("x/y") ? 1 : 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_FALSE(Exists(tmp / "x"));
}

// The work path holds 255 characters: a longer path is refused whole.
TEST(Paths, DirectoryMakeRefusesPathsLongerThanTheWorkPath) {
    TempDir tmp;
    std::string base = tmp / "long";
    std::string fits = base + "/" + std::string(255 - base.size() - 1, 'f');
    ASSERT_EQ(fits.size(), 255u);
    EXPECT_TRUE(Nuv_DirectoryMake(fits.c_str()));
    EXPECT_TRUE(IsDir(fits));

    std::string tooLong = tmp / "other/" + std::string(300, 'g');
    EXPECT_FALSE(Nuv_DirectoryMake(tooLong.c_str()));
    EXPECT_FALSE(Exists(tmp / "other"));
}

TEST(Paths, ImageFileStubsSayTheyAreUnimplemented) {
    auto child = RunInChild([] {
        int width = 11, height = 12;
        uint8_t buffer[4] = {1, 2, 3, 4};
        int info = Nuv_ImageFileGetInfo("title.png", &width, &height);
        int load = Nuv_ImageFileLoad("title.png", buffer, 1, 1, 24);
        bool untouched = width == 11 && height == 12 && buffer[0] == 1 && buffer[3] == 4;
        return info == -1 && load == -1 && untouched ? 0 : 1;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_ImageFileGetInfo: Unimplemented\nNuv_ImageFileLoad: Unimplemented\n");
}

} // namespace
