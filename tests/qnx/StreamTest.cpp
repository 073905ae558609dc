// The sound stream of the QNX deliverable, on the layer's sound calls over
// real ALSA devices: the null device behind the layer's WAV capture, and a
// private PulseAudio null sink that consumes in real time. Each case is a
// game under Nuv_Main in a child process.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <photon/Control.h>

#include "NuvLib/Sound.h"
#include "NuvLib/SoundStream.h"
#include "QnxGame.h"
#include "sound/MP_Player.h"
#include "support/AlsaTestDevice.h"
#include "support/FailingThreadStart.h"
#include "support/SoundFixtures.h"

using qnx_test::RunGame;
using Clock = std::chrono::steady_clock;

namespace {

// The capture file of the game under test, and what the game's fill
// callback produced, written beside it.
std::string capturePath, producedPath;

// Numbers the 32-bit words it fills, so that a lost or repeated byte shows.
struct Counter {
    uint32_t word = 0;
    int calls = 0;
    std::string produced;
    std::vector<Clock::time_point> times;
    static int32_t Fill(void* user, void* buffer, int32_t bytes) {
        auto* self = static_cast<Counter*>(user);
        auto* out = static_cast<unsigned char*>(buffer);
        for (int32_t i = 0; i < bytes; i += 4) {
            uint32_t w = self->word++ * 2654435761u;
            std::memcpy(out + i, &w, 4);
        }
        self->produced.append(static_cast<char*>(buffer), size_t(bytes));
        self->times.push_back(Clock::now());
        ++self->calls;
        return bytes;
    }
};

// The samples of a WAV capture, after its 44-byte header.
std::string CapturedSamples() {
    std::string wav = nuv_test::ReadWholeFile(capturePath);
    return wav.size() >= 44 ? wav.substr(44) : "";
}

void ExpectSameBytes(const std::string& actual, const std::string& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_EQ(mismatch.first, actual.end())
        << "first difference at byte " << (mismatch.first - actual.begin());
}

// Plays `blocks` blocks through a stream, then deletes it and writes what
// was produced; reports how long blocks 5 to 25 took to be asked for.
int blocks = 40;
int PlaysCountedBlocks(int, char**) {
    if (PhCtlCaptureWav(capturePath.c_str()) != 0)
        return 3;
    Counter counter;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(11025, 8, 1, Counter::Fill, &counter);
    if (stream == nullptr)
        return 2;
    for (;;) {
        Nuv_LockAcquire(stream->lock);
        int calls = counter.calls;
        Nuv_LockRelease(stream->lock);
        if (calls >= blocks)
            break;
        Nuv_TimeSleepMS(1);
    }
    Nuv_SoundStreamDelete(stream);
    std::FILE* out = std::fopen(producedPath.c_str(), "wb");
    std::fwrite(counter.produced.data(), 1, counter.produced.size(), out);
    std::fclose(out);
    auto paced =
        std::chrono::duration_cast<std::chrono::milliseconds>(counter.times[25] - counter.times[5]);
    std::fprintf(stderr, "paced %d\n", int(paced.count()));
    return 0;
}

// Blocks 5 to 25 took at least about half their playing time (a device
// that does not block takes well under a millisecond for them).
void ExpectPaced(const nuv_test::ChildResult& child) {
    size_t at = child.err.find("paced ");
    ASSERT_NE(at, std::string::npos) << child.err;
    EXPECT_GT(std::stoi(child.err.substr(at + 6)), 20 * 23 / 2) << "writes do not block";
}

class QnxStream : public testing::Test {
  protected:
    void SetUp() override {
        capturePath = home.Dir() + "/capture.wav";
        producedPath = home.Dir() + "/produced.raw";
    }
    nuv_test::AlsaTestHome home;
};

// A starved device at a chosen write: the short write and underrun lines,
// one re-prepare and the same block once more, so that every byte is
// played once. The null device has played all it was given: the position
// is the three blocks before. The layer holds the null device to real
// time.
TEST_F(QnxStream, RecoversFromAnUnderrunWithOneRetry) {
    home.UseNull();
    auto child = RunGame([](int argc, char** argv) {
        PhCtlForceUnderrunAtWrite(4);
        return PlaysCountedBlocks(argc, argv);
    });
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0) << child.err;
    // No progress lines on QNX.
    EXPECT_EQ(child.out, "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (0)\n"
                         " underrun at position 12288!!!\n");
    ExpectPaced(child);
    ExpectSameBytes(CapturedSamples(), nuv_test::ReadWholeFile(producedPath));
}

// A write that fails outright (a negative result, not a short write): the
// line with the error code, no underrun recovery since the channel still
// runs, and the stream plays on without that block.
TEST_F(QnxStream, AFailedWriteLosesItsBlockAndPlaysOn) {
    home.UseNull();
    auto child = RunGame([](int argc, char** argv) {
        PhCtlFailCall("snd_pcm_plugin_write", 1);
        return PlaysCountedBlocks(argc, argv);
    });
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (-5)\n");
    ExpectSameBytes(CapturedSamples(), nuv_test::ReadWholeFile(producedPath).substr(4096));
}

// Real time: each 4096-byte write waits for the device, so the callback is
// asked about once per 23.2 ms of sound.
TEST_F(QnxStream, WritesBlockOnARealTimeDevice) {
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);
    auto child = RunGame(PlaysCountedBlocks);
    ASSERT_TRUE(child.exited) << child.signal;
    ASSERT_EQ(child.status, 0) << child.err;
    ExpectPaced(child);
    // A machine too busy to feed the device in time shows here (underrun).
    SCOPED_TRACE(child.out);
    ExpectSameBytes(CapturedSamples(), nuv_test::ReadWholeFile(producedPath));
}

// The sound server dies and comes back on the same socket: the stream
// opens the device afresh through the layer and is heard again.
nuv_test::PulseNullSink* server = nullptr;
const nuv_test::AlsaTestHome* serverHome = nullptr;
int PlaysOnAServerThatComesBack(int, char**) {
    Counter counter;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Counter::Fill, &counter);
    if (stream == nullptr)
        return 2;
    auto calls = [&] {
        Nuv_LockAcquire(stream->lock);
        int made = counter.calls;
        Nuv_LockRelease(stream->lock);
        return made;
    };
    auto waitFor = [&](int n) {
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (calls() < n && Clock::now() < deadline)
            Nuv_TimeSleepMS(5);
    };
    waitFor(10);
    server->Kill();
    // Three seconds without the server: more than one look for it.
    waitFor(calls() + 3 * 43);
    if (!server->Restart())
        return 3;
    nuv_test::PulseRecording heard(*server, *serverHome);
    if (!heard.Started())
        return 4;
    waitFor(calls() + 5 * 43);
    Nuv_LockAcquire(stream->lock);
    std::string last = counter.produced.substr(counter.produced.size() - 4096);
    Nuv_LockRelease(stream->lock);
    bool played = heard.HasPlayed(last);
    Nuv_SoundStreamDelete(stream);
    std::printf("heard %d\n", played ? 1 : 0);
    return 0;
}

TEST_F(QnxStream, PlaysOnADeviceThatComesBack) {
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UsePulse(pulse);
    server = &pulse;
    serverHome = &home;
    auto child = RunGame(PlaysOnAServerThatComesBack, "game", 60000);
    ASSERT_TRUE(child.exited) << child.signal;
    ASSERT_EQ(child.status, 0) << child.out << child.err;
    const std::string lost = "sound device lost: playing on in silence until it comes back\n";
    size_t at = child.out.find(lost);
    ASSERT_NE(at, std::string::npos) << child.out;
    EXPECT_EQ(child.out.find(lost, at + 1), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("sound device back after ", at), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("heard 1\n"), std::string::npos) << child.out;
}

// The device cannot be opened, or refuses a step of its configuration:
// creation returns null with the call's line, and the game goes on.
const char* refused = nullptr;
int CreatesAStream(int, char**) {
    if (refused != nullptr)
        PhCtlFailCall(refused, 1);
    Counter counter;
    Nuv_SoundStream* stream = Nuv_SoundStreamCreate(44100, 16, 2, Counter::Fill, &counter);
    // A stream made plays its first block: the second is asked for once
    // the first write has returned.
    for (int calls = 0; stream != nullptr && calls < 2; Nuv_TimeSleepMS(1)) {
        Nuv_LockAcquire(stream->lock);
        calls = counter.calls;
        Nuv_LockRelease(stream->lock);
    }
    std::printf("stream %s\n", stream == nullptr ? "null" : "made");
    Nuv_SoundStreamDelete(stream);
    return 0;
}

TEST_F(QnxStream, RefusedConfigurationGivesNullWithoutEndingTheProcess) {
    home.UseNull();
    const std::string error = ": Input/output error\n";
    struct Case {
        const char* call;
        std::string out, err;
    } cases[] = {
        {"snd_pcm_open_preferred", "snd_pcm_open failed: Input/output error \nstream null\n", ""},
        {"snd_pcm_plugin_info", "stream null\n", "snd_pcm_plugin_info failed" + error},
        {"snd_plugin_set_disable", "stream null\n", "snd_plugin_set_disable failed" + error},
        {"snd_pcm_plugin_params", "stream null\n", "snd_pcm_plugin_params failed" + error},
        {"snd_pcm_plugin_setup", "stream null\n", "snd_pcm_plugin_setup failed" + error},
        // Prepare and status failures are reported and creation goes on. A
        // channel left unprepared refuses the first block, which the stream
        // sends again after preparing it.
        {"snd_pcm_plugin_prepare",
         "snd_pcm_write failed: BytesToWrite (4096) != BytesWritten (-5)\n"
         " underrun at position 0!!!\nstream made\n",
         "snd_pcm_plugin_prepare failed" + error},
        {"snd_pcm_plugin_status", "stream made\n", "snd_pcm_plugin_status failed" + error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        refused = c.call;
        auto child = RunGame(CreatesAStream);
        ASSERT_TRUE(child.exited) << child.signal;
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.out, c.out);
        EXPECT_EQ(child.err, c.err);
    }
}

// Without its streaming thread there is no mixer: the game is told so, and
// its sound calls fail as without a device.
TEST_F(QnxStream, StreamWhoseThreadCannotStartGivesNoMixer) {
    SKIP_WITHOUT(sound_fixtures::kModModule, "tecnoballz-data");
    home.UseNull();
    auto child = RunGame([](int, char**) {
        nuv_test::FailThreadStarts(1);
        MP_Player* mixer = Nuv_ModMixerCreate(8);
        nuv_test::FailThreadStarts(0);
        std::printf("mixer %s, song %d\n", mixer == nullptr ? "null" : "made",
                    Nuv_ModMixerSongPlayFile(sound_fixtures::kModModule));
        Nuv_ModMixerDelete();
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "mixer null, song 0\n");
    EXPECT_EQ(child.err, "pthread_create failed: " + std::string(std::strerror(EAGAIN)) + "\n");
}

// The module mixer plays through the QNX stream exactly what the sound
// engine mixes for the same module: the capture, from the song's first
// sound on, is the engine's own rendering from its first sound on.
constexpr size_t kCompared = 44100 * 4 / 2;

std::string FromFirstSound(const std::string& pcm) {
    size_t first = pcm.find_first_not_of('\0');
    return first == std::string::npos ? "" : pcm.substr(first);
}

int PlaysASong(int, char**) {
    if (PhCtlCaptureWav(capturePath.c_str()) != 0)
        return 3;
    if (Nuv_ModMixerCreate(8) == nullptr ||
        Nuv_ModMixerSongPlayFile(sound_fixtures::kModModule) != 1)
        return 2;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (FromFirstSound(CapturedSamples()).size() < kCompared && Clock::now() < deadline)
        Nuv_TimeSleepMS(20);
    Nuv_ModMixerDelete();
    return 0;
}

TEST_F(QnxStream, ModuleMixerPlaysWhatTheEngineMixes) {
    SKIP_WITHOUT(sound_fixtures::kModModule, "tecnoballz-data");
    // Held to real time by the layer, so that the streaming thread waits on
    // the device and the game gets the lock to start the song.
    home.UseNull();
    auto child = RunGame(PlaysASong);
    ASSERT_TRUE(child.exited) << child.signal;
    ASSERT_EQ(child.status, 0) << child.out << child.err;
    std::string played = FromFirstSound(CapturedSamples());
    ASSERT_GE(played.size(), kCompared);

    auto engine = nuv_test::RunInChild([] {
        MP_Player* player = MP_CreatePlayer(-1, 8);
        if (player == nullptr || MP_PlaySong(player, sound_fixtures::kModModule) != 1)
            return 2;
        std::string pcm;
        char block[4096];
        while (FromFirstSound(pcm).size() < kCompared) {
            MP_ReadBuffer(player, block, sizeof block);
            pcm.append(block, sizeof block);
        }
        MP_DeletePlayer(player);
        std::fwrite(pcm.data(), 1, pcm.size(), stdout);
        return 0;
    });
    ASSERT_TRUE(engine.exited && engine.status == 0) << engine.err;
    ExpectSameBytes(played.substr(0, kCompared), FromFirstSound(engine.out).substr(0, kCompared));
}

} // namespace
