// System services: settings directory, CD lookup by volume name, the alert
// box, the debugger that lets the program go on, locks and locked queues.

#include <Alert.h>
#include <OS.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <vector>

#include "beos/BeGame.h"
#include "support/SoundFixtures.h"

namespace {

using nuv_test::GameOptions;
using nuv_test::MakeOnRoot;
using nuv_test::RunGame;
using nuv_test::TempDir;

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeOnRoot(root, "/boot/apps/Game/game", true); }

    // Runs the game and expects it to end normally; its output is returned.
    std::string Run(std::function<int()> game, const GameOptions& options = {}) {
        auto result = RunGame(root, std::move(game), options);
        EXPECT_TRUE(result.exited) << result.out << result.err;
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return result.out;
    }

    bool HostDirectory(const std::string& path) {
        struct stat status;
        return stat((root.path() + path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    TempDir root;
};

TEST_F(ServicesTest, SettingsLiveInTheSystemSettingsDirectory) {
    std::string out = Run([] {
        char dst[256];
        bool made = Nuv_MakeConfigDirPath("mygame", "prefs.txt", dst);
        std::printf("%d %s\n", made, dst);
        return 0;
    });
    EXPECT_EQ(out, "1 /boot/home/config/settings/Tolvane/mygame/prefs.txt\nNuv_Main returned 0\n");
    EXPECT_TRUE(HostDirectory("/boot/home/config/settings/Tolvane"));
    EXPECT_TRUE(HostDirectory("/boot/home/config/settings/Tolvane/mygame"));
    struct stat status;
    EXPECT_NE(stat((root.path() + "/boot/home/config/settings/Tolvane/mygame/prefs.txt").c_str(),
                   &status),
              0);
}

TEST_F(ServicesTest, DirectoriesAreOnTheRoot) {
    std::string out = Run([] {
        bool boot = Nuv_DirectoryExists("/boot");
        bool file = Nuv_DirectoryExists("/boot/apps/Game/game");
        bool made = Nuv_DirectoryMake("/boot/a/b/c");
        std::printf("%d %d %d %d\n", boot, file, made, Nuv_DirectoryExists("/boot/a/b/c"));
        return 0;
    });
    EXPECT_EQ(out, "1 0 1 1\nNuv_Main returned 0\n");
    EXPECT_TRUE(HostDirectory("/boot/a/b/c"));
}

// The name is compared byte for byte, and a name as long as a volume's can
// be is found whole.
TEST_F(ServicesTest, CDIsFoundByItsExactVolumeName) {
    static const std::string longName(B_FILE_NAME_LENGTH - 1, 'V');
    GameOptions options;
    options.before = [] {
        bekits_mount_volume("GAMECD", "/GAMECD");
        bekits_mount_volume(longName.c_str(), "/long");
        std::printf("too long: %d\n",
                    bekits_mount_volume(std::string(B_FILE_NAME_LENGTH, 'W').c_str(), "/w") ==
                        B_NAME_TOO_LONG);
    };
    std::string out = Run(
        [] {
            for (const std::string& name :
                 {std::string("GAMECD"), std::string("gamecd"), std::string("GAME"), longName}) {
                char dst[256] = "untouched";
                bool found = Nuv_GetCDPath(name.c_str(), dst);
                std::printf("%d %s\n", found, dst);
            }
            return 0;
        },
        options);
    EXPECT_EQ(out, "too long: 1\n1 /GAMECD\n0 untouched\n0 untouched\n1 /long\n"
                   "Nuv_Main returned 0\n");
}

// The paths the library hands out are the game's own file system: its
// fopen writes the settings file, and the library's WAV loader reads from
// the CD it found.
TEST_F(ServicesTest, GameFilesMeetTheBeOSPaths) {
    MakeOnRoot(root, "/GAMECD");
    sound_fixtures::WavShape shape;
    shape.data = {1, 2, 3, 4};
    const sound_fixtures::Bytes wav = sound_fixtures::MakeWav(shape);
    std::ofstream(root / "GAMECD/click.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    GameOptions options;
    options.before = [] { bekits_mount_volume("GAMECD", "/GAMECD"); };
    std::string out = Run(
        [] {
            char settings[256], cd[256];
            Nuv_MakeConfigDirPath("mygame", "prefs.txt", settings);
            FILE* file = std::fopen(settings, "w");
            bool written = file != nullptr && std::fputs("volume 7\n", file) >= 0;
            if (file != nullptr)
                std::fclose(file);
            bool found = Nuv_GetCDPath("GAMECD", cd);
            Nuv_SoundBuffer* click = Nuv_SoundWAVLoadFile((std::string(cd) + "/click.wav").c_str());
            std::printf("%d %d %d\n", written, found, click != nullptr);
            Nuv_SoundBufferDelete(click);
            return 0;
        },
        options);
    EXPECT_EQ(out, "1 1 1\nNuv_Main returned 0\n");
    std::ifstream prefs(root / "boot/home/config/settings/Tolvane/mygame/prefs.txt");
    std::string line;
    std::getline(prefs, line);
    EXPECT_EQ(line, "volume 7");
}

TEST_F(ServicesTest, AlertReturnsTheChosenButton) {
    std::string out = Run([] {
        struct Case {
            int32 choice;
            const char* labels[3];
        } cases[] = {
            {0, {"OK", nullptr, nullptr}},
            {2, {"Yes", "No", "Maybe"}},
            {1, {"Yes", "No", nullptr}},
        };
        for (const Case& c : cases) {
            bekits_alert_choose(c.choice);
            int chosen = Nuv_Alert("Hello there", c.labels[0], c.labels[1], c.labels[2]);
            char text[64];
            int32 buttons;
            bekits_alert_last(text, sizeof text, &buttons);
            std::printf("%d '%s' %d\n", chosen, text, int(buttons));
        }
        return 0;
    });
    EXPECT_EQ(out, "0 'Hello there' 1\n2 'Hello there' 3\n1 'Hello there' 2\n"
                   "Nuv_Main returned 0\n");
}

// Continued from the debugger, the flood fill leaves the bitmap alone
// instead of filling with arguments it refused.
TEST_F(ServicesTest, FillAreaContinuedFromTheDebuggerFillsNothing) {
    std::string out = Run([] {
        struct Case {
            int32_t x, bpp;
        } cases[] = {{16, 1}, {5, 8}};
        for (const Case& c : cases) {
            std::vector<uint8_t> bitmap(2 * 16, 0);
            fill_area(bitmap.data(), 16, 16, c.bpp, 2, c.x, 5, 1);
            bool untouched =
                std::all_of(bitmap.begin(), bitmap.end(), [](uint8_t b) { return !b; });
            std::printf("%d '%s'\n", untouched, nuv_test::DebuggerLast().c_str());
        }
        return 0;
    });
    // After the refused call's own line.
    EXPECT_EQ(out.substr(out.find(") error\n") + 8),
              "1 'fill_area error!'\n1 'fill_area, bpp!=1'\nNuv_Main returned 0\n")
        << out;
}

TEST_F(ServicesTest, LockStartsHeldAndLetsOneAcquirerThroughPerRelease) {
    std::string out = Run([] {
        static Nuv_Lock* lock = Nuv_LockCreate();
        static std::atomic<int> through{0};
        Nuv_ThreadHandle waiter = Nuv_ThreadSpawn(
            [](void*) -> int32_t {
                for (int i = 0; i < 2; ++i)
                    through += Nuv_LockAcquire(lock);
                return 0;
            },
            "waiter", nullptr);
        snooze(50000);
        int before = through;
        Nuv_LockRelease(lock);
        Nuv_LockRelease(lock);
        Nuv_ThreadWait(waiter);
        std::printf("%d %d\n", before, through.load());
        Nuv_LockDelete(lock);
        return 0;
    });
    EXPECT_EQ(out, "0 2\nNuv_Main returned 0\n");
}

// Producers and a consumer on one queue: every item arrives once, each
// producer's in order.
TEST_F(ServicesTest, LockedQueueBetweenThreads) {
    std::string out = Run([] {
        constexpr int kProducers = 4, kItems = 500;
        static Nuv_LockedQueue* queue = Nuv_LockedQueueCreate();
        static uintptr_t items[kProducers][kItems];
        Nuv_ThreadHandle producers[kProducers];
        for (intptr_t p = 0; p < kProducers; ++p)
            producers[p] = Nuv_ThreadSpawn(
                [](void* arg) -> int32_t {
                    auto p = reinterpret_cast<intptr_t>(arg);
                    for (int i = 0; i < kItems; ++i)
                        Nuv_LockedQueuePush(queue, &items[p][i]);
                    return 0;
                },
                "producer", reinterpret_cast<void*>(p));
        int next[kProducers] = {};
        int received = 0, outOfOrder = 0;
        while (received < kProducers * kItems) {
            auto* item = static_cast<uintptr_t*>(Nuv_LockedQueuePop(queue));
            if (item == nullptr) {
                snooze(100);
                continue;
            }
            int index = int(item - &items[0][0]);
            int p = index / kItems;
            outOfOrder += index % kItems != next[p]++;
            ++received;
        }
        for (Nuv_ThreadHandle producer : producers)
            Nuv_ThreadWait(producer);
        std::printf("%d %d %d\n", received, outOfOrder, Nuv_LockedQueueIsEmpty(queue));
        Nuv_LockedQueueDelete(queue);
        return 0;
    });
    EXPECT_EQ(out, "2000 0 1\nNuv_Main returned 0\n");
}

} // namespace
