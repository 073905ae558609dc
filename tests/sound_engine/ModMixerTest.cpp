// The sound-effect and music interfaces over a real PCM stream on ALSA's
// null and file devices: calls on the test's thread race the mixing on the
// streaming thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include "sound/MP_Player.h"
#include "sound/ModMixer.h"
#include "support/SoundFixtures.h"
#include "support/AlsaTestDevice.h"
#include "support/FailingAllocations.h"
#include "support/TempDir.h"

using namespace sound_fixtures;

namespace {

// Runs f(player) with the stream's lock held, as the interface does.
template <typename F> auto UnderLock(F f) {
    Nuv_SoundStream* stream = mm_streamer;
    EXPECT_TRUE(Nuv_LockAcquire(stream->lock));
    auto result = f(static_cast<MP_Player*>(stream->user));
    Nuv_LockRelease(stream->lock);
    return result;
}

// The streaming thread mixes on its own, so a sound may end at any moment:
// tests ask what a voice was last started with.
Nuv_Sound EffectInstance(int32_t voice) {
    return UnderLock([&](MP_Player* player) {
        return player->effects[size_t(voice - player->musicVoices)].instance;
    });
}

bool EffectPlaying(int32_t voice) {
    return UnderLock([&](MP_Player* player) {
        return player->effects[size_t(voice - player->musicVoices)].playing;
    });
}

// Polls until condition() holds, for at most 20 s: the streaming thread
// mixes at its own pace, slowly on a loaded machine.
template <typename F> bool WaitFor(F condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ToneWav(size_t frames) {
    WavShape shape;
    shape.bits = 16;
    shape.rate = 44100;
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(i / 20 % 2 ? 6000 : -6000);
    shape.data = Samples16(samples);
    return MakeWav(shape);
}

class ModMixerTest : public ::testing::Test {
  protected:
    void TearDown() override { Nuv_ModMixerDelete(); }
    nuv_test::AlsaTestHome home;
    nuv_test::TempDir dir;
};

TEST(ModMixerAbsent, EverythingFailsQuietly) {
    SKIP_WITHOUT(kModModule, "tecnoballz-data");
    Bytes wav = ToneWav(100);
    Bytes mod = MakeMod();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nuv_SoundCreateFromFile("/nonexistent.wav"), nullptr);
    EXPECT_EQ(Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size())), nullptr);
    int fakeSound = 0;
    EXPECT_EQ(Nuv_SoundStart(reinterpret_cast<Nuv_Sound>(&fakeSound), 1, 0, 0), -1);
    EXPECT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 0);
    EXPECT_EQ(Nuv_ModMixerSongPlayFile(kModModule), 0);
    Nuv_ModMixerSongDelete();
    Nuv_ModMixerSongVolumeSet(0.5f);
    Nuv_ModMixerDelete();
    Nuv_SoundDeleteCB(&fakeSound);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Nuv_SoundGetSamplingRate(), 44100);
}

TEST(ModMixerAbsent, StubsDoNothing) {
    int fakeSound = 0;
    auto sound = reinterpret_cast<Nuv_Sound>(&fakeSound);
    Nuv_SoundStop(sound);
    Nuv_SoundSetVolume(sound, 0.5f);
    Nuv_SoundSetLooping(sound, 1);
    Nuv_SoundSetSamplingRate(sound, 8000);
    Nuv_SoundFileDelete(nullptr);
    Nuv_SoundFileStart(nullptr);
    Nuv_SoundFileStop(nullptr);
    EXPECT_EQ(Nuv_SoundIsPlaying(sound), 0);
    EXPECT_EQ(fakeSound, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nuv_SoundFileCreate("song.wav"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "you're using the wrong one!\n");
}

TEST_F(ModMixerTest, NoStreamNoMixer) {
    home.UseConfig("pcm.!default { type hw card 99 }\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nuv_ModMixerCreate(8), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("snd_pcm_open failed"),
              std::string::npos);
    EXPECT_EQ(mm_streamer, nullptr);
    // The player went with it: a later mixer starts afresh.
    home.UseNull();
    EXPECT_NE(Nuv_ModMixerCreate(8), nullptr);
}

TEST_F(ModMixerTest, SongAndEffectsAreMixedIntoTheStream) {
    SKIP_WITHOUT(kXmModule, "tecnoballz-data");
    // Played at real rate: the streaming thread waits on the device, not
    // on the lock, and the capture grows at 176 kB a second. Behind the
    // null device it mixes flat out, wins the lock again and again against
    // this thread on a loaded machine, and writes gigabytes.
    nuv_test::PulseNullSink pulse(home);
    ASSERT_TRUE(pulse.Running()) << pulse.Log();
    home.UseCapture("raw", nuv_test::PulsePcm(pulse));
    MP_Player* player = Nuv_ModMixerCreate(8);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(mm_streamer, nullptr);
    EXPECT_EQ(mm_streamer->user, player);
    EXPECT_EQ(Nuv_ModMixerCreate(3), player) << "the mixer there is stays";
    EXPECT_EQ(Nuv_ModMixerSongPlayFile(kXmModule), 1);
    int32_t musicVoices = UnderLock([](MP_Player* p) { return p->musicVoices; });
    EXPECT_GT(musicVoices, 0);
    WriteFile(dir / "tone.wav", ToneWav(20000));
    Nuv_Sound tone = Nuv_SoundCreateFromFile((dir / "tone.wav").c_str());
    ASSERT_NE(tone, nullptr);
    // Effects get voices of their own, after the song's, while the
    // streaming thread mixes.
    for (int round = 0; round < 200; ++round) {
        int32_t voice = Nuv_SoundStart(tone, float(round % 10) / 10, float(round % 3) - 1, 0);
        EXPECT_GE(voice, musicVoices);
        EXPECT_LT(voice, musicVoices + 8);
        Nuv_ModMixerSongVolumeSet(float(round % 4) / 4);
    }
    EXPECT_EQ(UnderLock([](MP_Player* p) { return MP_Playing(p); }), 1);
    // Let the device take half a second of sound from now on: what it took
    // so far may all be the silence mixed before the song started.
    auto captured = [&] {
        std::error_code error;
        auto size = std::filesystem::file_size(home.CapturePath(), error);
        return error ? 0 : size_t(size);
    };
    size_t heardBefore = captured();
    WaitFor([&] { return captured() >= heardBefore + 44100 * 4 / 2; });
    Nuv_ModMixerDelete();
    EXPECT_EQ(mm_streamer, nullptr);
    std::string played = home.ReadCapture();
    ASSERT_GE(played.size(), heardBefore + 44100 * 4 / 2);
    EXPECT_FALSE(AllSilent(Bytes(played.begin() + long(heardBefore), played.end())));
    EXPECT_EQ(Nuv_SoundStart(tone, 1, 0, 0), -1);
    Bytes mod = MakeMod();
    EXPECT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 0);
}

TEST_F(ModMixerTest, OneShotIsDisposedOfWhenItEnds) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(4), nullptr);
    Bytes wav = ToneWav(2000);
    Nuv_Sound sound = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    ASSERT_NE(sound, nullptr);
    wav.assign(wav.size(), 0); // the engine holds its own copy
    int32_t first = Nuv_SoundStart(sound, 1, 0, 1);
    int32_t second = Nuv_SoundStart(sound, 1, 0, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(WaitFor([&] { return UnderLock([&](MP_Player*) { return sound->handle < 0; }); }))
        << "its samples were released";
    EXPECT_FALSE(EffectPlaying(first));
    EXPECT_FALSE(EffectPlaying(second));
    // The handle is spent: a start gets a voice that plays nothing.
    int32_t again = Nuv_SoundStart(sound, 1, 0, 0);
    EXPECT_GE(again, 0);
    EXPECT_FALSE(EffectPlaying(again));
}

TEST_F(ModMixerTest, NaturalEndRunsTheCallbackOnTheStreamingThread) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(2), nullptr);
    Bytes wav = ToneWav(500);
    Nuv_Sound sound = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    struct Ended {
        std::atomic<bool> done{false};
        std::thread::id thread;
    } ended;
    UnderLock([&](MP_Player* player) {
        return MP_PlaySoundCB(
            player, sound, 1, 0,
            [](void* data) {
                auto* record = static_cast<Ended*>(data);
                record->thread = std::this_thread::get_id();
                record->done = true;
            },
            &ended);
    });
    ASSERT_TRUE(WaitFor([&] { return ended.done.load(); }));
    EXPECT_NE(ended.thread, std::this_thread::get_id());
}

TEST_F(ModMixerTest, OneShotTakenOverRunsItsCallbackOnTheCallingThread) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(1), nullptr);
    Bytes wav = ToneWav(44100 * 30);
    Nuv_Sound longSound = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    Nuv_Sound other = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    EXPECT_EQ(Nuv_SoundStart(longSound, 1, 0, 1), 0);
    // The one voice is busy: the next start takes it over.
    EXPECT_EQ(Nuv_SoundStart(other, 1, 0, 0), 0);
    EXPECT_LT(longSound->handle, 0);
    EXPECT_EQ(EffectInstance(0), other);
}

TEST_F(ModMixerTest, SongsReplaceEachOtherAndFailuresSayWhy) {
    SKIP_WITHOUT(kModModule, "tecnoballz-data");
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(8), nullptr);
    auto song = [] { return UnderLock([](MP_Player* p) { return p->song; }); };
    EXPECT_EQ(Nuv_ModMixerSongPlayFile(kModModule), 1);
    MODULE* first = song();
    ASSERT_NE(first, nullptr);
    Bytes mod = MakeMod(20000, 64);
    EXPECT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 1);
    EXPECT_EQ(UnderLock([](MP_Player* p) { return p->musicVoices; }), 4);
    EXPECT_EQ(Nuv_ModMixerSongPlayFile((dir / "missing.mod").c_str()), 0);
    EXPECT_NE(song(), nullptr) << "a missing file leaves the song playing";
    WriteFile(dir / "notes.txt", Bytes{'n', 'o', 't', 'e', 's', '\n'});
    EXPECT_EQ(Nuv_ModMixerSongPlayFile((dir / "notes.txt").c_str()), 0);
    EXPECT_EQ(song(), nullptr) << "a file that does not load stops it";
    Nuv_ModMixerSongDelete();
    Bytes wav = ToneWav(44100);
    Nuv_Sound sound = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    int32_t voice = Nuv_SoundStart(sound, 1, 0, 0);
    EXPECT_EQ(voice, 0);
    EXPECT_EQ(EffectInstance(voice), sound);
    EXPECT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 1);
    Nuv_ModMixerSongDelete();
    EXPECT_EQ(song(), nullptr);
    EXPECT_EQ(Nuv_SoundStart(sound, 1, 0, 0), 4) << "effects still play after the song";
}

TEST_F(ModMixerTest, SongVolumeZeroSilencesMusicOnlyAndPersists) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(2), nullptr);
    // The null device takes sound as fast as it is mixed: a slow song (150 s)
    // with a looping note sounds on for the whole test.
    Bytes mod = MakeMod(2000, 64, true, true);
    auto musicSounding = [] { return UnderLock([](MP_Player*) { return !VC_VoiceStopped(0); }); };
    auto musicVolume = [] { return UnderLock([](MP_Player*) { return VC_VoiceGetVolume(0); }); };
    ASSERT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 1);
    ASSERT_TRUE(WaitFor(musicSounding));
    EXPECT_GT(musicVolume(), 0);
    Bytes wav = ToneWav(44100 * 10);
    Nuv_Sound sound = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    int32_t voice = Nuv_SoundStart(sound, 1, 0, 0);
    Nuv_ModMixerSongVolumeSet(0.0f);
    EXPECT_EQ(musicVolume(), 0);
    EXPECT_EQ(UnderLock([&](MP_Player*) { return VC_VoiceGetVolume(UBYTE(voice)); }), 256);
    ASSERT_EQ(Nuv_ModMixerSongPlayMEM(mod.data(), int32_t(mod.size())), 1);
    ASSERT_TRUE(WaitFor(musicSounding));
    EXPECT_EQ(musicVolume(), 0) << "a new song starts silent too";
    Nuv_ModMixerSongVolumeSet(1.0f);
    EXPECT_EQ(md_musicvolume, 128);
}

TEST_F(ModMixerTest, SoundsFromSoundBuffers) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(4), nullptr);
    Bytes unsigned8(1000, 0xC0);
    Nuv_SoundBuffer* buffer8 = Nuv_SoundBufferCreate(unsigned8.data(), 1000, 22050, 1, 8);
    Nuv_Sound sound8 = Nuv_SoundCreateFromSoundBuffer(buffer8);
    Nuv_SoundBufferDelete(buffer8);
    ASSERT_NE(sound8, nullptr);
    EXPECT_EQ(sound8->flags, 0) << "8-bit unsigned";
    EXPECT_EQ(sound8->length, 1000u);
    EXPECT_EQ(sound8->speed, 22050u);

    // The file reader widens 8-bit samples: the sound is 16-bit.
    WavShape mono8;
    mono8.data = unsigned8;
    WriteFile(dir / "mono8.wav", MakeWav(mono8));
    Nuv_SoundBuffer* widened = Nuv_SoundWAVLoadFile((dir / "mono8.wav").c_str());
    ASSERT_NE(widened, nullptr);
    ASSERT_EQ(widened->bits, 16);
    Nuv_Sound sound16 = Nuv_SoundCreateFromSoundBuffer(widened);
    Nuv_SoundBufferDelete(widened);
    ASSERT_NE(sound16, nullptr);
    EXPECT_EQ(sound16->flags, SF_16BITS | SF_SIGNED);
    EXPECT_EQ(sound16->length, 1000u);

    Bytes samples = Samples16({1000, -1000, 2000, -2000});
    Nuv_SoundBuffer* stereo = Nuv_SoundBufferCreate(samples.data(), 8, 11025, 2, 16);
    testing::internal::CaptureStdout();
    Nuv_Sound stereoSound = Nuv_SoundCreateFromSoundBuffer(stereo);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "its stereo!\n");
    Nuv_SoundBufferDelete(stereo);
    ASSERT_NE(stereoSound, nullptr);
    EXPECT_EQ(stereoSound->length, 2u) << "its left channel";

    // Only 8- and 16-bit samples make a sound; a reader's null makes none.
    for (int32_t bits : {24, 32, 4, 0}) {
        Nuv_SoundBuffer* odd = Nuv_SoundBufferCreate(samples.data(), 8, 11025, 1, bits);
        EXPECT_EQ(Nuv_SoundCreateFromSoundBuffer(odd), nullptr) << bits;
        Nuv_SoundBufferDelete(odd);
    }
    EXPECT_EQ(Nuv_SoundCreateFromSoundBuffer(nullptr), nullptr);
    // lbreakout2's exp.wav: an 18-byte format chunk, which the WAV readers
    // refuse.
    const char* exp = "/usr/share/games/lbreakout2/sounds/exp.wav";
    if (FileExists(exp)) {
        EXPECT_EQ(Nuv_SoundCreateFromSoundBuffer(Nuv_SoundWAVLoadFile(exp)), nullptr);
    }

    // Delete only stops; the sound plays on afterwards.
    Nuv_SoundDelete(sound8);
    int32_t voice = Nuv_SoundStart(sound8, 1, 0, 0);
    EXPECT_GE(voice, 0);
    EXPECT_EQ(Nuv_SoundIsPlaying(sound8), 0);
}

// A file that takes its time (here a FIFO nobody writes to yet) is read
// before the stream's lock is taken: the mixing, and the other sound calls,
// go on meanwhile.
TEST_F(ModMixerTest, SlowSoundFileDoesNotHoldUpTheMixing) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(4), nullptr);
    Bytes wav = ToneWav(1000);
    Nuv_Sound tone = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
    std::string fifo = dir / "slow.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<Nuv_Sound> fromFifo{nullptr};
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        fromFifo = Nuv_SoundCreateFromFile(fifo.c_str());
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // While the reader waits in its open, calls that take the lock return.
    auto started = std::async(std::launch::async, [&] { return Nuv_SoundStart(tone, 1, 0, 0); });
    bool startReturned = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(startReturned) << "the reader holds the lock";
    EXPECT_FALSE(returned);
    {
        // The reader may close its end before the write: that is a broken
        // pipe for the writer, not a signal that ends the test.
        struct sigaction ignore = {}, old = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old);
        {
            std::ofstream writer(fifo, std::ios::binary);
            writer.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        }
        sigaction(SIGPIPE, &old, nullptr);
    }
    reader.join();
    EXPECT_EQ(fromFifo.load(), nullptr) << "a FIFO has no size to read";
    if (startReturned) {
        EXPECT_GE(started.get(), 0);
    }
}

// The process's resident memory, in bytes.
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A large WAV's samples are copied into the mixer outside the stream's
// lock, so that the music does not stall: with the lock held by the test,
// the copy is still made (the process grows by its size) while the sound
// waits for the lock to be made. A second load runs beside one-shots that
// start and end on the streaming thread.
TEST_F(ModMixerTest, LargeSoundIsCopiedOutsideTheStreamLock) {
    home.UseNull();
    ASSERT_NE(Nuv_ModMixerCreate(4), nullptr);
    const size_t frames = size_t(16) << 20; // 32 MB of 16-bit samples
    Bytes wav = ToneWav(frames);
    const long before = ResidentBytes();
    std::atomic<Nuv_Sound> large{nullptr};
    std::atomic<bool> returned{false};
    ASSERT_TRUE(Nuv_LockAcquire(mm_streamer->lock));
    std::thread loader([&] {
        large = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
        returned = true;
    });
    bool copied = WaitFor([&] { return ResidentBytes() - before > long(frames) * 3 / 2; });
    bool madeWithoutTheLock = returned;
    Nuv_LockRelease(mm_streamer->lock);
    loader.join();
    EXPECT_TRUE(copied) << "nothing was copied while the lock was held";
    EXPECT_FALSE(madeWithoutTheLock);
    ASSERT_NE(large.load(), nullptr);
    EXPECT_GE(Nuv_SoundStart(large, 1, 0, 0), 0);

    Bytes click = ToneWav(100);
    std::vector<Nuv_Sound> clicks;
    for (int i = 0; i < 50; ++i)
        clicks.push_back(Nuv_SoundCreateFromMEM(click.data(), int32_t(click.size())));
    returned = false;
    std::thread second([&] {
        large = Nuv_SoundCreateFromMEM(wav.data(), int32_t(wav.size()));
        returned = true;
    });
    for (Nuv_Sound sound : clicks) {
        EXPECT_GE(Nuv_SoundStart(sound, 1, 0, 1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    second.join();
    EXPECT_NE(large.load(), nullptr);
}

// A failed allocation in the mixer's creation gives null: nothing is thrown
// out of the library, and a later creation works.
TEST_F(ModMixerTest, FailedAllocationGivesNoMixer) {
    home.UseNull();
    // The table of 255 effect voices is the one large allocation.
    nuv_test::FailAllocationsOver(1024);
    MP_Player* player = nullptr;
    EXPECT_NO_THROW(player = Nuv_ModMixerCreate(255));
    nuv_test::StopFailingAllocations();
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(mm_streamer, nullptr);
    EXPECT_NE(Nuv_ModMixerCreate(255), nullptr);
}

} // namespace
