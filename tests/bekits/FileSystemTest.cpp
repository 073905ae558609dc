// The file system a BeOS program meets once the kits' root is entered: the
// boot volume at /boot and mounted volumes at their paths for the C
// library's own file calls, the host's other top-level entries unchanged,
// and the Storage Kit's volume roster naming the same volumes; the
// application's own file and process as GetAppInfo tells them.

#include <Application.h>
#include <BeKitsControl.h>
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>
#include <VolumeRoster.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using nuv_test::RunInChild;
using nuv_test::TempDir;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mkdir((root / "CD").c_str(), 0777);
        std::ofstream(root / "CD/readme.txt") << "from the CD\n";
    }

    // Runs body in a child that entered the root; its output is returned.
    std::string InRoot(const std::function<void()>& body) {
        std::string hostRoot = root.path();
        auto result = RunInChild([&] {
            status_t entered = bekits_enter_root(hostRoot.c_str());
            if (entered != B_OK) {
                std::printf("enter %d\n", int(entered));
                return 1;
            }
            body();
            return 0;
        });
        EXPECT_TRUE(result.exited && result.status == 0) << result.out << result.err;
        return result.out;
    }

    TempDir root;
};

TEST_F(FileSystemTest, EveryFileCallMeetsTheVolumes) {
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    std::string out = InRoot([&] {
        std::printf("mount %d\n", int(bekits_mount_volume("GAMECD", "/CD")));
        std::printf("cd: %s\n", Slurp("/CD/readme.txt").c_str());
        mkdir("/boot/home", 0777);
        std::printf("write %d\n", std::fputs("saved\n", std::fopen("/boot/home/prefs", "w")) >= 0);
        char cwd[PATH_MAX];
        std::printf("cwd kept %d, host /usr %d\n",
                    getcwd(cwd, sizeof cwd) != nullptr && std::string(cwd) == before,
                    access("/usr/lib", R_OK) == 0);
        std::fflush(nullptr);
    });
    EXPECT_EQ(out, "mount 0\ncd: from the CD\nwrite 1\ncwd kept 1, host /usr 1\n");
    EXPECT_EQ(Slurp(root / "boot/home/prefs"), "saved");
}

// The roster walks the boot volume first, then the mounted ones, each with
// its root directory at its path.
TEST_F(FileSystemTest, VolumeRosterNamesTheMountedVolumes) {
    std::string out = InRoot([] {
        bekits_mount_volume("GAMECD", "/CD");
        BVolumeRoster roster;
        BVolume volume;
        while (roster.GetNextVolume(&volume) == B_OK) {
            char name[B_FILE_NAME_LENGTH];
            BDirectory directory;
            BEntry entry;
            BPath path;
            if (volume.GetName(name) == B_OK && volume.GetRootDirectory(&directory) == B_OK &&
                directory.GetEntry(&entry) == B_OK && entry.GetPath(&path) == B_OK)
                std::printf("%s at %s\n", name, path.Path());
        }
    });
    EXPECT_EQ(out, "boot at /boot\nGAMECD at /CD\n");
}

// The volumes a launcher passes on in the environment are read as the kits
// load; a name too long for a volume name's buffer is left out rather than
// copied past it. The program runs itself again with such a list.
TEST(FileSystemVolumes, PassedOnNamesTooLongAreLeftOut) {
    if (std::getenv("NUV_TEST_LIST_VOLUMES") != nullptr) {
        BVolumeRoster roster;
        BVolume volume;
        char name[B_FILE_NAME_LENGTH];
        while (roster.GetNextVolume(&volume) == B_OK)
            if (volume.GetName(name) == B_OK)
                std::printf("volume %s\n", name);
        return;
    }
    const std::string list =
        "/CD\nGAMECD\n/LONG\n" + std::string(B_FILE_NAME_LENGTH + 40, 'x') + "\n";
    const std::string command = "NUV_TEST_LIST_VOLUMES=1 BEKITS_VOLUMES='" + list + "' /proc/" +
                                std::to_string(getpid()) +
                                "/exe --gtest_filter=FileSystemVolumes.* 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, run) != nullptr)
        if (std::strncmp(line, "volume ", 7) == 0)
            out += line;
    EXPECT_EQ(pclose(run), 0) << out;
    EXPECT_EQ(out, "volume boot\nvolume GAMECD\n");
}

TEST_F(FileSystemTest, VolumesNeedATopLevelPathOfTheirOwn) {
    std::string out = InRoot([] {
        struct Case {
            const char* path;
            status_t expected;
        } cases[] = {{"CD", B_BAD_VALUE},    {"/", B_BAD_VALUE},      {"/a/b", B_BAD_VALUE},
                     {"/boot", B_BAD_VALUE}, {"/usr", B_NOT_ALLOWED}, {"/CD", B_OK},
                     {"/CD", B_NOT_ALLOWED}};
        for (const Case& c : cases)
            std::printf("%s %d\n", c.path, bekits_mount_volume("V", c.path) == c.expected);
        std::printf("again %d\n", bekits_enter_root("/tmp") == B_NOT_ALLOWED);
    });
    EXPECT_EQ(out, "CD 1\n/ 1\n/a/b 1\n/boot 1\n/usr 1\n/CD 1\n/CD 1\nagain 1\n");
}

TEST(AppInfo, NamesTheProgramFileAndItsProcess) {
    auto result = RunInChild([] {
        BApplication app("application/x-vnd.nuv-app-info");
        app_info info;
        if (app.GetAppInfo(&info) != B_OK)
            return 1;
        char exe[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[length > 0 ? length : 0] = '\0';
        // The ref names the program's directory by device and inode, and
        // its name; a copy holds the same entry.
        struct stat directory;
        *std::strrchr(exe, '/') = '\0';
        stat(exe, &directory);
        const entry_ref copy = info.ref;
        BPath path;
        BEntry(&copy).GetPath(&path);
        std::printf("%d %d %d %s %d %d %s\n", info.team == team_id(getpid()),
                    (info.flags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH,
                    info.ref.device == int32(directory.st_dev) &&
                        info.ref.directory == int64(directory.st_ino),
                    info.ref.name, copy == info.ref && copy.name != info.ref.name,
                    std::string(path.Path()) == std::string(exe) + "/" + info.ref.name,
                    info.signature);
        return 0;
    });
    EXPECT_TRUE(result.exited && result.status == 0) << result.err;
    EXPECT_EQ(result.out, "1 1 1 bekits_file_system_test 1 1 application/x-vnd.nuv-app-info\n");
}

} // namespace
