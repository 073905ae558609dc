// The sound stream over the streaming game sound, captured to a WAV file by
// the kits' audio thread in real time.

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "beos/BeGame.h"
#include "sound/MP_Player.h"
#include "support/SoundFixtures.h"

namespace {

using nuv_test::GameOptions;
using nuv_test::RunGame;
using nuv_test::TempDir;

constexpr int32_t kBufferBytes = 5880 * 4;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

uint32_t Field(const std::string& wav, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | uint8_t(wav[at + size_t(i)]);
    return value;
}

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override { nuv_test::MakeOnRoot(root, "/boot/apps/Game/game", true); }

    std::string Run(std::function<int()> game) {
        GameOptions options;
        std::string path = capture;
        options.before = [path] { bekits_set_sound_capture(path.c_str()); };
        auto result = RunGame(root, std::move(game), options);
        EXPECT_TRUE(result.exited) << result.out << result.err;
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return result.out;
    }

    TempDir root;
    std::string capture = root / "capture.wav";
};

std::atomic<int32_t> calls{0};
std::atomic<int32_t> wrongSizes{0};

// Every sample of call n is n.
int32_t NumberedFill(void*, void* buffer, int32_t bytes) {
    int32_t n = ++calls;
    wrongSizes += bytes != kBufferBytes;
    auto* samples = static_cast<int16_t*>(buffer);
    for (int32_t i = 0; i < bytes / 2; ++i)
        samples[i] = int16_t(n);
    return bytes;
}

// Whatever the stream is created with, it plays 44100 Hz 16-bit stereo and
// asks for one platform buffer at a time; after the stream is deleted the
// callback is never called again.
TEST_F(SoundTest, StreamFillsWholePlatformBuffersWhateverItWasCreatedWith) {
    std::string out = Run([] {
        struct Case {
            int32_t rate, bits, channels;
        } cases[] = {{22050, 8, 1}, {11025, 16, 2}};
        for (const Case& c : cases) {
            calls = 0;
            Nuv_SoundStream* stream =
                Nuv_SoundStreamCreate(c.rate, c.bits, c.channels, NumberedFill, nullptr);
            if (stream == nullptr)
                return 10;
            while (calls < 3)
                snooze(10000);
            Nuv_SoundStreamDelete(stream);
            int32_t atDelete = calls;
            snooze(300000);
            std::printf("sizes wrong %d, calls after delete %d\n", int(wrongSizes.load()),
                        int(calls - atDelete));
        }
        return 0;
    });
    EXPECT_EQ(out, "sizes wrong 0, calls after delete 0\nsizes wrong 0, calls after delete 0\n"
                   "Nuv_Main returned 0\n");
    std::string wav = ReadFile(capture);
    ASSERT_GE(wav.size(), 44u + 3u * kBufferBytes);
    EXPECT_EQ(Field(wav, 22, 2), 2u);     // channels
    EXPECT_EQ(Field(wav, 24, 4), 44100u); // frames per second
    EXPECT_EQ(Field(wav, 34, 2), 16u);    // bits
    EXPECT_EQ(Field(wav, 40, 4), wav.size() - 44);
    // The buffers were played in order, whole.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Field(wav, 44 + size_t(n - 1) * kBufferBytes + kBufferBytes - 2, 2), uint32_t(n));
}

TEST_F(SoundTest, StreamThatCannotStartIsNull) {
    capture = root / "no/such/dir/capture.wav";
    std::string out = Run([] {
        Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, NumberedFill, nullptr);
        std::printf("%s, calls %d\n", stream == nullptr ? "null" : "stream", int(calls.load()));
        return 0;
    });
    EXPECT_EQ(out, "Couldn't start sound streamer\nnull, calls 0\nNuv_Main returned 0\n");
}

std::string StripLeadingSilence(const std::string& pcm) {
    size_t first = pcm.find_first_not_of('\0');
    return first == std::string::npos ? std::string() : pcm.substr(first);
}

// The module mixer's music through the platform's buffers is what the
// engine mixes on its own, byte for byte, once the silence before the song
// started is left aside.
TEST_F(SoundTest, ModuleMixerPlaysWhatTheEngineMixes) {
    const char* module = sound_fixtures::kXmModule;
    if (!sound_fixtures::FileExists(module))
        GTEST_SKIP() << "install tecnoballz-data for " << module;
    static constexpr size_t kCompared = 4 * kBufferBytes;
    std::string reference = root / "reference.raw";
    std::string wav = capture;
    std::string out = Run([module, reference, wav] {
        MP_Player* player = MP_CreatePlayer(-1, 8);
        if (player == nullptr || !MP_PlaySong(player, module))
            return 10;
        std::string mixed(kCompared + 8 * kBufferBytes, '\0');
        MP_ReadBuffer(player, &mixed[0], int32_t(mixed.size()));
        MP_DeletePlayer(player);
        std::ofstream(reference, std::ios::binary) << mixed;

        if (Nuv_ModMixerCreate(8) == nullptr || !Nuv_ModMixerSongPlayFile(module))
            return 11;
        // Until the capture holds the compared part after any silence
        // before the song.
        struct stat status;
        while (stat(wav.c_str(), &status) != 0 ||
               size_t(status.st_size) < 44 + kCompared + 4 * kBufferBytes)
            snooze(20000);
        Nuv_ModMixerDelete();
        return 0;
    });
    ASSERT_EQ(out, "Nuv_Main returned 0\n");
    std::string expected = StripLeadingSilence(ReadFile(reference));
    std::string played = StripLeadingSilence(ReadFile(capture).substr(44));
    ASSERT_GE(expected.size(), kCompared);
    ASSERT_GE(played.size(), kCompared);
    EXPECT_TRUE(expected.compare(0, kCompared, played, 0, kCompared) == 0);
}

// A game that makes a sound for every shot and plays it as a one-shot, more
// shots than libmikmod has sample slots, each taking over a voice from an
// earlier one: every sound is made, in the records of the spent ones.
TEST_F(SoundTest, OneShotsForEverKeepTheirRecordsAndSlotsBounded) {
    std::string out = Run([] {
        MP_Player* mixer = Nuv_ModMixerCreate(8);
        if (mixer == nullptr)
            return 10;
        sound_fixtures::WavShape shape;
        shape.bits = 16;
        shape.data = sound_fixtures::Samples16(std::vector<int16_t>(44100, 8000));
        const sound_fixtures::Bytes wav = sound_fixtures::MakeWav(shape);
        for (int shot = 0; shot < 2000; ++shot) {
            sound_fixtures::Bytes image = wav;
            Nuv_Sound sound = Nuv_SoundCreateFromMEM(image.data(), int32_t(image.size()));
            if (sound == nullptr || Nuv_SoundStart(sound, 1, 0, 1) < 0)
                return 11;
        }
        // Records are only ever made by the loads, on this thread: eight
        // sounding at most, and the one just made.
        size_t records = mixer->sounds.size();
        Nuv_ModMixerDelete();
        return records <= 9 ? 0 : 12;
    });
    EXPECT_EQ(out, "Nuv_Main returned 0\n");
}

} // namespace
