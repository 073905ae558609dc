// The engine facade against Debian's libmikmod, without a PCM stream: the
// test pulls the mixer itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "sound/MP_Player.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"

using namespace sound_fixtures;

namespace {

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { player = MP_CreatePlayer(-1, 4); }
    void TearDown() override { MP_DeletePlayer(player); }

    Bytes Mix(size_t bytes) {
        Bytes pcm(bytes, 0xAA);
        EXPECT_EQ(MP_ReadBuffer(player, pcm.data(), int32_t(bytes)), int32_t(bytes));
        return pcm;
    }

    // A mono 16-bit sound of `frames` frames of a constant value.
    Nuv_Sound ConstantSound(size_t frames, int16_t value = 8000) {
        Bytes samples = Samples16(std::vector<int16_t>(frames, value));
        return MP_LoadSoundBuffer(player, samples.data(), int32_t(samples.size()), 44100, 2, 1);
    }

    // Reverb keeps echoing a sound long after its end, and not always down
    // to exact silence: switched off where a test looks for silence.
    void DrainReverb() { md_reverb = 0; }

    MP_EffectVoice& Effect(int32_t voice) {
        return player->effects[size_t(voice - player->musicVoices)];
    }

    MP_Player* player = nullptr;
};

struct DoneLog {
    std::vector<int> calls;
    static void Record(void* data) {
        auto* entry = static_cast<std::pair<DoneLog*, int>*>(data);
        entry->first->calls.push_back(entry->second);
    }
};

TEST_F(PlayerTest, CreatedWithTheFixedSettings) {
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(md_mixfreq, 44100);
    EXPECT_EQ(md_mode &
                  (DMODE_16BITS | DMODE_STEREO | DMODE_SURROUND | DMODE_INTERP | DMODE_REVERSE),
              DMODE_16BITS | DMODE_STEREO | DMODE_SURROUND);
    EXPECT_EQ(md_reverb, 6);
    EXPECT_EQ(md_pansep, 128);
    EXPECT_EQ(md_musicvolume, 128);
    EXPECT_EQ(player->musicVoices, 0);
    EXPECT_EQ(player->effects.size(), 4u);
    EXPECT_EQ(player->pool, 0);
}

TEST_F(PlayerTest, ReadBufferFillsEveryByteAsked) {
    Bytes untouched(16, 0xAA);
    EXPECT_EQ(MP_ReadBuffer(player, untouched.data(), 0), 0);
    EXPECT_EQ(MP_ReadBuffer(player, untouched.data(), -5), -5);
    EXPECT_EQ(untouched, Bytes(16, 0xAA));
    // Nothing plays: silence, including a tail shorter than a frame.
    EXPECT_TRUE(AllSilent(Mix(4096)));
    EXPECT_TRUE(AllSilent(Mix(4099)));
    EXPECT_TRUE(AllSilent(Mix(3)));
}

TEST_F(PlayerTest, ReadTooShortForAFrameEndsNoVoice) {
    // A voice started since the last mix is stopped in libmikmod's view
    // until the mixer has run: a read that mixes nothing must not end it.
    Nuv_Sound sound = ConstantSound(44100);
    DoneLog log;
    std::pair<DoneLog*, int> tag{&log, 1};
    ASSERT_EQ(MP_PlaySoundCB(player, sound, 1, 0, DoneLog::Record, &tag), 0);
    EXPECT_TRUE(AllSilent(Mix(3)));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_GE(sound->handle, 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, VolumeAndPanMapToVoiceUnits) {
    Nuv_Sound sound = ConstantSound(44100);
    struct Case {
        float volume, pan;
        UWORD mixerVolume;
        ULONG mixerPan;
    };
    const Case cases[] = {{1.5f, -1.0f, 256, 0},  {-0.2f, 0.0f, 0, 128}, {0.5f, 1.0f, 128, 256},
                          {0.25f, 2.0f, 64, 256}, {1.0f, -3.0f, 256, 0}, {0.999f, 0.5f, 255, 192}};
    for (const Case& c : cases) {
        int32_t voice = MP_PlaySound(player, sound, c.volume, c.pan);
        ASSERT_GE(voice, 0);
        EXPECT_EQ(VC_VoiceGetVolume(UBYTE(voice)), c.mixerVolume) << c.volume;
        EXPECT_EQ(VC_VoiceGetPanning(UBYTE(voice)), c.mixerPan) << c.pan;
        EXPECT_EQ(VC_VoiceGetFrequency(UBYTE(voice)), 44100u);
    }
    EXPECT_EQ(sound->volume, 64) << "limited at its first play";
}

TEST_F(PlayerTest, HardLeftAtFullVolumeLeavesTheRightChannelSilent) {
    Nuv_Sound sound = ConstantSound(4096);
    ASSERT_GE(MP_PlaySound(player, sound, 2.0f, -3.0f), 0);
    Bytes pcm = Mix(4096);
    bool left = false, right = false;
    for (size_t i = 0; i + 3 < pcm.size(); i += 4) {
        left |= pcm[i] != 0 || pcm[i + 1] != 0;
        right |= pcm[i + 2] != 0 || pcm[i + 3] != 0;
    }
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
}

TEST_F(PlayerTest, BusyPoolTakesTheVoiceAtThePoolIndexAfterItsCallback) {
    Nuv_Sound sound = ConstantSound(44100 * 10);
    DoneLog log;
    std::pair<DoneLog*, int> tags[6];
    std::vector<int32_t> voices;
    for (int i = 0; i < 4; ++i) {
        tags[i] = {&log, i};
        voices.push_back(MP_PlaySoundCB(player, sound, 1, 0, DoneLog::Record, &tags[i]));
    }
    EXPECT_EQ(voices, (std::vector<int32_t>{0, 1, 2, 3}));
    Mix(4096); // all four sound now
    EXPECT_EQ(player->pool, 0);
    // The taken voice's callback runs, and releases the samples it played.
    Nuv_Sound other = ConstantSound(44100 * 10, -8000);
    tags[4] = {&log, 4};
    EXPECT_EQ(MP_PlaySoundCB(player, other, 1, 0, DoneLog::Record, &tags[4]), 0);
    EXPECT_EQ(player->pool, 1);
    // Releasing the samples stopped every voice that played them.
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_LT(sound->handle, 0);
    Nuv_Sound third = ConstantSound(44100 * 10);
    for (int32_t expected : {1, 2, 3})
        EXPECT_EQ(MP_PlaySound(player, third, 1, 0), expected);
    Mix(4096);
    // All busy: the voice after the last one taken.
    EXPECT_EQ(MP_PlaySound(player, third, 1, 0), 0);
    EXPECT_EQ(log.calls.back(), 4);
    EXPECT_EQ(MP_PlaySound(player, third, 1, 0), 1);
}

// A completion callback that starts a one-shot of its own on the voice
// being taken over: that one is stopped in turn, and the sound the play
// call was given is the one that plays.
struct ChainedStart {
    MP_Player* player;
    Nuv_Sound next;
    DoneLog* log;
    std::pair<DoneLog*, int> tag;
    static void Start(void* data) {
        auto* chain = static_cast<ChainedStart*>(data);
        chain->log->calls.push_back(0);
        MP_PlaySoundCB(chain->player, chain->next, 1, 0, DoneLog::Record, &chain->tag);
    }
};

TEST_F(PlayerTest, CallbackStartingTheTakenVoiceAgainIsStoppedInTurn) {
    MP_DeletePlayer(player);
    player = MP_CreatePlayer(-1, 1);
    Nuv_Sound first = ConstantSound(44100), chained = ConstantSound(44100),
              wanted = ConstantSound(44100, -8000);
    DoneLog log;
    ChainedStart chain{player, chained, &log, {&log, 1}};
    ASSERT_EQ(MP_PlaySoundCB(player, first, 1, 0, ChainedStart::Start, &chain), 0);
    EXPECT_EQ(MP_PlaySound(player, wanted, 1, 0), 0);
    EXPECT_EQ(log.calls, (std::vector<int>{0, 1}));
    EXPECT_LT(chained->handle, 0) << "the chained one-shot ended";
    EXPECT_GE(wanted->handle, 0) << "the sound asked for keeps its samples";
    EXPECT_EQ(Effect(0).instance, wanted);
    EXPECT_TRUE(Effect(0).playing);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, SoundStartedByACallbackAfterMixingIsNotTakenForEnded) {
    // The callback of a voice that ran out starts a sound on a later voice,
    // one the mixer has not seen yet and so reads as stopped.
    Nuv_Sound first = ConstantSound(1000), chained = ConstantSound(44100);
    DoneLog log;
    ChainedStart chain{player, chained, &log, {&log, 1}};
    ASSERT_EQ(MP_PlaySoundCB(player, first, 1, 0, ChainedStart::Start, &chain), 0);
    Mix(8192);
    EXPECT_EQ(log.calls, std::vector<int>{0});
    EXPECT_GE(chained->handle, 0);
    EXPECT_EQ(Effect(1).instance, chained);
    EXPECT_TRUE(Effect(1).playing);
    Mix(4096);
    EXPECT_FALSE(VC_VoiceStopped(1)) << "the chained sound plays";
}

TEST_F(PlayerTest, FreeVoiceIsFoundFromThePoolIndex) {
    Nuv_Sound sound = ConstantSound(44100 * 10);
    for (int i = 0; i < 4; ++i)
        MP_PlaySound(player, sound, 1, 0);
    Mix(4096);
    MP_StopSound(player, sound, 2);
    EXPECT_FALSE(Effect(2).playing);
    player->pool = 0;
    EXPECT_EQ(MP_PlaySound(player, sound, 1, 0), 2);
    EXPECT_EQ(player->pool, 3);
}

TEST_F(PlayerTest, FreshlyStartedVoicesCountAsBusyBeforeAnyMixing) {
    Nuv_Sound sound = ConstantSound(44100);
    for (int32_t expected : {0, 1, 2, 3, 0})
        EXPECT_EQ(MP_PlaySound(player, sound, 1, 0), expected);
}

TEST_F(PlayerTest, VoiceStoppedBeforeAnyMixingStaysSilent) {
    Nuv_Sound sound = ConstantSound(44100);
    int32_t voice = MP_PlaySound(player, sound, 1, 0);
    MP_StopSound(player, sound, voice);
    EXPECT_TRUE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, PlayWithoutEffectVoicesOrSound) {
    MP_DeletePlayer(player);
    player = MP_CreatePlayer(-1, 0);
    ASSERT_NE(player, nullptr);
    Nuv_Sound sound = ConstantSound(100);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(MP_PlaySound(player, sound, 1, 0), -1);
    EXPECT_EQ(player->pool, 0);
    EXPECT_TRUE(AllSilent(Mix(4096)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(MP_PlaySound(player, nullptr, 1, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MP_PlaySound: no sound!\n");
}

TEST_F(PlayerTest, OneShotEndingDuringMixingReleasesItsSamples) {
    // 1000 frames end within the first block.
    Nuv_Sound sound = ConstantSound(1000);
    DoneLog log;
    std::pair<DoneLog*, int> tag{&log, 7};
    int32_t voice = MP_PlaySoundCB(player, sound, 1, 0, DoneLog::Record, &tag);
    ASSERT_EQ(voice, 0);
    EXPECT_FALSE(AllSilent(Mix(8192)));
    EXPECT_EQ(log.calls, std::vector<int>{7});
    EXPECT_LT(sound->handle, 0);
    EXPECT_FALSE(Effect(voice).playing);
    DrainReverb();
    // The spent handle plays silence, until the next sound loaded is made
    // in its record.
    EXPECT_GE(MP_PlaySound(player, sound, 1, 0), 0);
    EXPECT_TRUE(AllSilent(Mix(8192)));
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(ConstantSound(44100), sound);
}

// A game that makes a sound for every shot and plays it as a one-shot,
// ending in the mixing, taken over by the next shot or cut off by a song:
// the spent records are made into the new sounds, so what the player keeps
// does not grow with the count of shots.
TEST_F(PlayerTest, SpentOneShotRecordsAreMadeIntoNewSounds) {
    Bytes mod = MakeMod(200, 8);
    for (int shot = 0; shot < 3000; ++shot) {
        Nuv_Sound sound = ConstantSound(shot % 3 == 0 ? 100 : 44100);
        ASSERT_NE(sound, nullptr) << shot;
        ASSERT_GE(MP_PlaySoundCB(
                      player, sound, 1, 0, [](void*) {}, nullptr),
                  0);
        Mix(4096);
        if (shot % 100 == 0) {
            ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
        }
    }
    // The four effect voices' sounds and the one just made.
    EXPECT_LE(player->sounds.size(), 5u);
}

TEST_F(PlayerTest, SoundPlayedWithoutCallbackCanBePlayedAgain) {
    Nuv_Sound sound = ConstantSound(1000);
    MP_PlaySound(player, sound, 1, 0);
    Mix(8192);
    MP_DeleteSound(player, sound);
    EXPECT_GE(MP_PlaySound(player, sound, 1, 0), 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, SoundWithoutSamplesIsNotStartedButGetsAVoice) {
    Bytes wav = MakeWav({});
    Nuv_Sound empty = MP_LoadSoundMEM(player, wav.data(), int32_t(wav.size()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0u);
    EXPECT_EQ(MP_PlaySound(player, empty, 1, 0), 0);
    EXPECT_FALSE(Effect(0).playing);
    EXPECT_EQ(player->pool, 1);
    EXPECT_TRUE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, StopSoundTouchesOnlyEffectVoicesPlayingThatSound) {
    Nuv_Sound a = ConstantSound(44100), b = ConstantSound(44100);
    int32_t voiceA = MP_PlaySound(player, a, 1, 0);
    int32_t voiceB = MP_PlaySound(player, b, 1, 0);
    Mix(4096);
    MP_StopSound(player, a, voiceB);
    MP_StopSound(player, a, 200);
    EXPECT_TRUE(Effect(voiceA).playing);
    EXPECT_TRUE(Effect(voiceB).playing);
    MP_DeleteSound(player, a);
    EXPECT_FALSE(Effect(voiceA).playing);
    EXPECT_TRUE(Effect(voiceB).playing);
}

TEST_F(PlayerTest, MusicVoiceIsNotAnEffectVoice) {
    Bytes mod = MakeMod(20000, 32);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_EQ(player->musicVoices, 4);
    Nuv_Sound sound = ConstantSound(44100);
    int32_t voice = MP_PlaySound(player, sound, 1, 0);
    EXPECT_EQ(voice, 4) << "effect voices follow the music voices";
    Mix(4096);
    MP_StopSound(player, sound, 0);
    EXPECT_FALSE(VC_VoiceStopped(0)) << "the song's voice plays on";
    EXPECT_TRUE(Effect(voice).playing);
}

// --- WAV images -----------------------------------------------------------

// Which WAV images make a sound: 8- and 16-bit PCM, with any chunks around
// the format chunk; nothing else, and nothing read past the image.
TEST_F(PlayerTest, WavImagesLoadOrFailCleanly) {
    WavShape mono8;
    mono8.data = {0x80, 0xFF, 0x00, 0x90};
    auto with = [&](auto change) {
        WavShape shape = mono8;
        change(shape);
        return MakeWav(shape);
    };
    WavShape stereo16;
    stereo16.channels = 2;
    stereo16.bits = 16;
    stereo16.rate = 11025;
    stereo16.data = Samples16({100, -1, 200, -2, 300, -3});
    auto wide = [&](uint16_t tag, uint16_t bits, Bytes tail = {}) {
        WavShape shape;
        shape.tag = tag;
        shape.bits = bits;
        shape.formatTail = tail;
        shape.data = Bytes(48, 0x40);
        return MakeWav(shape);
    };
    Bytes fact;
    PutChunk(fact, "fact", {4, 0, 0, 0});

    struct Case {
        const char* name;
        Bytes image;
        bool loads;
        ULONG length;
        UWORD flags;
        ULONG speed;
    };
    Bytes truncated = MakeWav(mono8);
    truncated.resize(truncated.size() - 2); // data length says 4, 2 are there
    Bytes notRiff = MakeWav(mono8);
    notRiff[0] = 'X';
    Bytes notWave = MakeWav(mono8);
    notWave[8] = 'X';
    Bytes chunkTooLong = with([](WavShape& s) { s.before = ListChunk(); });
    chunkTooLong[16] = 0xFF; // LIST length far past the end
    Bytes afterTooLong = with([](WavShape& s) { s.after = ListChunk(); });
    afterTooLong[12 + 8 + 16 + 4] = 0xFF; // the LIST after "fmt "
    Bytes noData = MakeWav(mono8);
    noData[36] = 'D';
    Bytes shortFormat = MakeWav(mono8);
    shortFormat[16] = 14;
    Bytes headerOnly = MakeWav(mono8);
    headerOnly.resize(12);
    const UWORD s16 = SF_16BITS | SF_SIGNED;
    const Case cases[] = {
        {"8-bit mono", MakeWav(mono8), true, 4, 0, 22050},
        {"16-bit stereo", MakeWav(stereo16), true, 3, s16, 11025},
        {"LIST before fmt", with([](WavShape& s) { s.before = ListChunk(); }), true, 4, 0, 22050},
        {"longer fmt", with([](WavShape& s) { s.formatExtra = 2; }), true, 4, 0, 22050},
        {"fact between fmt and data", with([&](WavShape& s) { s.after = fact; }), true, 4, 0,
         22050},
        {"LIST between fmt and data", with([](WavShape& s) { s.after = ListChunk(); }), true, 4, 0,
         22050},
        {"odd chunk and its pad byte before fmt",
         with([](WavShape& s) { s.before = OddChunk("junk"); }), true, 4, 0, 22050},
        {"odd chunk and its pad byte after fmt",
         with([](WavShape& s) { s.after = OddChunk("junk"); }), true, 4, 0, 22050},
        {"extensible, PCM", wide(0xFFFE, 16, ExtensibleTail(16, 1)), true, 24, s16, 22050},
        {"truncated data", truncated, true, 2, 0, 22050},
        {"24-bit PCM", wide(1, 24), false, 0, 0, 0},
        {"32-bit PCM", wide(1, 32), false, 0, 0, 0},
        {"32-bit float", wide(3, 32), false, 0, 0, 0},
        {"extensible, float", wide(0xFFFE, 32, ExtensibleTail(32, 3)), false, 0, 0, 0},
        {"extensible, PCM, 24-bit", wide(0xFFFE, 24, ExtensibleTail(24, 1)), false, 0, 0, 0},
        {"extensible without its sub-format", wide(0xFFFE, 16), false, 0, 0, 0},
        {"IMA ADPCM", wide(0x11, 4), false, 0, 0, 0},
        {"mu-law, 8 bits", wide(7, 8), false, 0, 0, 0},
        {"block alignment against the bits", with([](WavShape& s) { s.blockAlign = 2; }), false, 0,
         0, 0},
        {"no channels", with([](WavShape& s) { s.channels = 0; }), false, 0, 0, 0},
        {"block alignment below the channel count", with([](WavShape& s) {
             s.channels = 2;
             s.blockAlign = 1;
         }),
         false, 0, 0, 0},
        {"format chunk under 16 bytes", shortFormat, false, 0, 0, 0},
        {"no data chunk", noData, false, 0, 0, 0},
        {"not RIFF", notRiff, false, 0, 0, 0},
        {"not WAVE", notWave, false, 0, 0, 0},
        {"chunk past the end", chunkTooLong, false, 0, 0, 0},
        {"chunk after fmt past the end", afterTooLong, false, 0, 0, 0},
        {"header only", headerOnly, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A copy of exactly the image's size, so that reading past it is caught.
        Bytes image = c.image;
        Nuv_Sound sound = MP_LoadSoundMEM(player, image.data(), int32_t(image.size()));
        EXPECT_EQ(sound != nullptr, c.loads) << c.name;
        if (sound == nullptr || !c.loads)
            continue;
        EXPECT_EQ(sound->length, c.length) << c.name;
        EXPECT_EQ(sound->flags, c.flags) << c.name;
        EXPECT_EQ(sound->speed, c.speed) << c.name;
        EXPECT_EQ(sound->volume, 128) << c.name;
        EXPECT_EQ(sound->panning, 128) << c.name;
    }
    EXPECT_EQ(MP_LoadSoundMEM(player, nullptr, 100), nullptr);
}

// Game WAVs with a fact chunk after the format chunk, an 18-byte format
// chunk or an odd data length: each loads with all its frames.
TEST_F(PlayerTest, RealGameWavsLoad) {
    const PackagedModule wavs[] = {
        {"lbreakout2-data", "/usr/share/games/lbreakout2/sounds/attach.wav"},
        {"lbreakout2-data", "/usr/share/games/lbreakout2/sounds/exp.wav"},
        {"ltris", "/usr/share/games/ltris/sounds/leftright.wav"},
        {"ltris", "/usr/share/games/ltris/sounds/stop.wav"},
        {"madbomber-data", "/usr/share/games/madbomber/sounds/explosion.wav"},
        {"njam-data", "/usr/share/games/njam/data/mapend.wav"},
        {"njam-data", "/usr/share/games/njam/data/invisible.wav"},
        {"circuslinux-data", "/usr/share/games/circuslinux/data/sounds/splat.wav"},
        {"madbomber-data", "/usr/share/games/madbomber/sounds/can-shake.wav"},
        {"alsa-utils", "/usr/share/sounds/alsa/Front_Left.wav"},
    };
    for (const PackagedModule& wav : wavs) {
        SCOPED_TRACE(wav.path);
        SKIP_WITHOUT(wav.path, wav.package);
        // The frames of the data chunk, as the file states them.
        std::ifstream in(wav.path, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 12;
        uint32_t frameBytes = 0, rate = 0, dataLength = 0;
        while (at + 8 <= file.size()) {
            uint32_t length = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                              uint32_t(file[at + 7]) << 24;
            if (std::memcmp(&file[at], "fmt ", 4) == 0) {
                rate = file[at + 12] | file[at + 13] << 8 | file[at + 14] << 16;
                frameBytes = file[at + 20] | file[at + 21] << 8;
            }
            if (std::memcmp(&file[at], "data", 4) == 0) {
                dataLength = length;
                break;
            }
            at += 8 + length + (length & 1);
        }
        ASSERT_GT(frameBytes, 0u);
        Nuv_Sound sound = MP_LoadSoundFile(player, wav.path);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->length, dataLength / frameBytes);
        EXPECT_EQ(sound->speed, rate);
        ASSERT_GE(MP_PlaySound(player, sound, 1, 0), 0);
        EXPECT_FALSE(AllSilent(Mix(8192)));
        MP_DeleteSound(player, sound);
    }
}

TEST_F(PlayerTest, StereoImageIsReducedToItsLeftChannelInPlace) {
    WavShape stereo;
    stereo.channels = 2;
    stereo.bits = 16;
    stereo.data = Samples16({100, -1, 200, -2, 300, -3});
    Bytes image = MakeWav(stereo);
    ASSERT_NE(MP_LoadSoundMEM(player, image.data(), int32_t(image.size())), nullptr);
    Bytes left = Samples16({100, 200, 300});
    EXPECT_TRUE(std::equal(left.begin(), left.end(), image.end() - 12));
}

TEST_F(PlayerTest, MoreThanTwoChannelsAreRefusedWithAMessage) {
    WavShape quad;
    quad.channels = 4;
    quad.data = Bytes(16, 0x80);
    Bytes image = MakeWav(quad);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MP_LoadSoundMEM(player, image.data(), int32_t(image.size())), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ick, its 4 channels\n");
}

TEST_F(PlayerTest, EightBitSoundPlaysItsUnsignedSamples) {
    // 0x80 is silence in unsigned 8-bit samples; 0xC0 is not.
    Bytes silent(4000, 0x80), loud(4000, 0xC0);
    Nuv_Sound quiet =
        MP_LoadSoundBuffer(player, silent.data(), int32_t(silent.size()), 44100, 1, 1);
    MP_PlaySound(player, quiet, 1, 0);
    EXPECT_TRUE(AllSilent(Mix(4096)));
    Nuv_Sound noisy = MP_LoadSoundBuffer(player, loud.data(), int32_t(loud.size()), 44100, 1, 1);
    EXPECT_EQ(noisy->length, 4000u);
    MP_PlaySound(player, noisy, 1, 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

// A stereo buffer plays its left channel: it sounds exactly as a mono
// buffer of those samples.
TEST_F(PlayerTest, RawStereoBufferSaysSoAndPlaysItsLeftChannel) {
    DrainReverb();
    for (int32_t width : {1, 2}) {
        SCOPED_TRACE(width);
        Bytes stereo, left;
        auto put = [&](Bytes& out, int sample) {
            for (int32_t b = 0; b < width; ++b)
                out.push_back(uint8_t(sample >> (8 * b)));
        };
        for (int frame = 0; frame < 3000; ++frame) {
            put(stereo, frame * 37);
            put(stereo, 30000 - frame * 11);
            put(left, frame * 37);
        }
        testing::internal::CaptureStdout();
        Nuv_Sound fromStereo =
            MP_LoadSoundBuffer(player, stereo.data(), int32_t(stereo.size()), 8000, width, 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "its stereo!\n");
        ASSERT_NE(fromStereo, nullptr);
        EXPECT_EQ(fromStereo->length, 3000u);
        EXPECT_EQ(fromStereo->speed, 8000u);
        Nuv_Sound mono =
            MP_LoadSoundBuffer(player, left.data(), int32_t(left.size()), 8000, width, 1);
        Bytes heard[2];
        for (int i = 0; i < 2; ++i) {
            Nuv_Sound sound = i == 0 ? fromStereo : mono;
            ASSERT_EQ(MP_PlaySound(player, sound, 1, 0), 0);
            player->pool = 0;
            heard[i] = Mix(44100 * 4 / 2);
            MP_DeleteSound(player, sound);
        }
        EXPECT_FALSE(AllSilent(heard[0]));
        EXPECT_TRUE(heard[0] == heard[1]);
    }
}

TEST_F(PlayerTest, SoundFileIsReadWhole) {
    nuv_test::TempDir dir;
    WavShape shape;
    shape.data = Bytes(300, 0xC0);
    Bytes wav = MakeWav(shape);
    std::ofstream(dir / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    Nuv_Sound sound = MP_LoadSoundFile(player, (dir / "beep.wav").c_str());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->length, 300u);
    EXPECT_EQ(MP_LoadSoundFile(player, (dir / "missing.wav").c_str()), nullptr);
}

// --- Songs ----------------------------------------------------------------

TEST_F(PlayerTest, PackagedModulesPlay) {
    for (const PackagedModule& module : PackagedModules()) {
        SKIP_WITHOUT(module.path, module.package);
        ASSERT_EQ(MP_PlaySong(player, module.path), 1) << module.path;
        EXPECT_EQ(MP_Playing(player), 1);
        bool heard = false;
        for (int block = 0; block < 100 && !heard; ++block)
            heard = !AllSilent(Mix(4096));
        EXPECT_TRUE(heard) << module.path;
    }
}

TEST_F(PlayerTest, RefusedModulesLeaveNoSong) {
    SKIP_WITHOUT(kItModule, "madbomber-data");
    Bytes mod = MakeMod();
    Bytes truncated(mod.begin(), mod.begin() + 1084 + 512);
    const std::pair<const char*, Bytes> refused[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"empty", Bytes{}},
        {"truncated MOD", truncated},
    };
    for (const auto& [name, image] : refused) {
        ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
        EXPECT_EQ(MP_PlaySongMEM(player, image.data(), int32_t(image.size())), 0) << name;
        EXPECT_EQ(player->song, nullptr) << name;
        EXPECT_EQ(MP_Playing(player), 0);
        EXPECT_TRUE(AllSilent(Mix(4096))) << name;
    }
    EXPECT_EQ(MP_PlaySong(player, kItModule), 0);
    EXPECT_EQ(MP_PlaySong(player, "/nonexistent/song.xm"), 0);
    EXPECT_EQ(MP_PlaySongMEM(nullptr, mod.data(), int32_t(mod.size())), 0);
    // Effects still play after a refused song.
    Nuv_Sound sound = ConstantSound(4096);
    EXPECT_EQ(MP_PlaySound(player, sound, 1, 0), 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, SecondSongReplacesTheFirst) {
    Bytes first = MakeMod(20000, 32), second = MakeMod(30000, 48);
    ASSERT_EQ(MP_PlaySongMEM(player, first.data(), int32_t(first.size())), 1);
    Mix(4096);
    EXPECT_FALSE(VC_VoiceStopped(0));
    ASSERT_EQ(MP_PlaySongMEM(player, second.data(), int32_t(second.size())), 1);
    for (UBYTE voice = 0; voice < 4; ++voice)
        EXPECT_TRUE(VC_VoiceStopped(voice)) << "the first song's voices stopped";
    Mix(4096);
    EXPECT_FALSE(VC_VoiceStopped(0)) << "the second song plays";
    EXPECT_EQ(player->song->samples[0].length, 30000u);
}

TEST_F(PlayerTest, NoSongWhenEffectsTakeEveryVoice) {
    MP_DeletePlayer(player);
    player = MP_CreatePlayer(-1, 300);
    ASSERT_EQ(player->effects.size(), 255u);
    Bytes mod = MakeMod();
    EXPECT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 0);
    Nuv_Sound sound = ConstantSound(100);
    EXPECT_EQ(MP_PlaySound(player, sound, 1, 0), 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, SongStopsAtTheEndOfItsOrderList) {
    // 8 rows at speed 1: 8 ticks of 882 frames.
    Bytes mod = MakeMod(200, 8);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_EQ(MP_Playing(player), 1);
    EXPECT_FALSE(AllSilent(Mix(4096)));
    Mix(882 * 4 * 10);
    EXPECT_EQ(MP_Playing(player), 0);
    EXPECT_NE(player->song, nullptr) << "it stays the current song";
    Mix(882 * 4 * 10);
    EXPECT_EQ(MP_Playing(player), 0) << "and does not start over";
    DrainReverb();
    EXPECT_TRUE(AllSilent(Mix(4096)));
}

// A song start cuts the sounding effects off without their callbacks; the
// one-shots among them are spent, as at any other end.
TEST_F(PlayerTest, StartingASongSilencesEffectsWithoutTheirCallbacks) {
    Nuv_Sound oneShot = ConstantSound(44100), plain = ConstantSound(44100);
    DoneLog log;
    std::pair<DoneLog*, int> tag{&log, 1};
    MP_PlaySoundCB(player, oneShot, 1, 0, DoneLog::Record, &tag);
    MP_PlaySound(player, plain, 1, 0);
    Mix(4096);
    Bytes mod = MakeMod(200, 8);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_FALSE(Effect(4).playing);
    EXPECT_FALSE(Effect(5).playing);
    Mix(882 * 4 * 20); // the song is over
    DrainReverb();
    EXPECT_TRUE(AllSilent(Mix(4096)));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_LT(oneShot->handle, 0) << "the one-shot's samples are released";
    EXPECT_GE(plain->handle, 0) << "the other sound's stay loaded";
    ASSERT_GE(MP_PlaySound(player, plain, 1, 0), 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

// Songs changing while one-shots sound, as a game changes its music with
// effects playing: the one-shots cut off leave no samples behind, so
// sounds and songs go on loading for as long as the game plays.
TEST_F(PlayerTest, SongChangesWithOneShotsSoundingKeepSoundsLoading) {
    MP_DeletePlayer(player);
    player = MP_CreatePlayer(-1, 8);
    Bytes mod = MakeMod(20000, 32);
    int loaded = 0, songs = 0;
    const int changes = 100;
    for (int change = 0; change < changes; ++change) {
        for (int i = 0; i < 8; ++i) {
            Nuv_Sound sound = ConstantSound(44100);
            if (sound == nullptr)
                continue;
            ++loaded;
            MP_PlaySoundCB(
                player, sound, 1, 0, [](void*) {}, nullptr);
        }
        Mix(4096);
        songs += MP_PlaySongMEM(player, mod.data(), int32_t(mod.size()));
    }
    EXPECT_EQ(loaded, changes * 8);
    EXPECT_EQ(songs, changes);
}

// A song that ends on a looping note: silence once it has passed its end
// (the reverb, which echoes on, switched off).
TEST_F(PlayerTest, SongEndingOnALoopingNoteFallsSilent) {
    Bytes mod = MakeMod(2000, 8, true);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_FALSE(AllSilent(Mix(4096)));
    for (int block = 0; block < 100 && MP_Playing(player) == 1; ++block)
        Mix(4096);
    ASSERT_EQ(MP_Playing(player), 0);
    DrainReverb();
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE(AllSilent(Mix(4096))) << "block " << block << " after the end";
    // Effects still sound, and the next song plays.
    Nuv_Sound sound = ConstantSound(4096);
    ASSERT_GE(MP_PlaySound(player, sound, 1, 0), 0);
    EXPECT_FALSE(AllSilent(Mix(4096)));
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

// circuslinux's high-score tune reaches the end of its order list after
// 7.7 s, with a looping instrument still sounding.
TEST_F(PlayerTest, PackagedSongFallsSilentAtItsEnd) {
    const char* path = "/usr/share/games/circuslinux/data/music/hiscreen.mod";
    SKIP_WITHOUT(path, "circuslinux-data");
    ASSERT_EQ(MP_PlaySong(player, path), 1);
    int blocks = 0;
    for (; blocks < 44100 * 20 / 1024 && MP_Playing(player) == 1; ++blocks)
        Mix(4096);
    ASSERT_EQ(MP_Playing(player), 0);
    EXPECT_GT(blocks * 1024, 44100 * 7);
    DrainReverb();
    for (int block = 0; block < 100; ++block)
        ASSERT_TRUE(AllSilent(Mix(4096))) << "block " << block << " after the end";
}

// libmikmod has 384 sample slots and sounds keep theirs: when they run
// out, one line says so, however many loads fail after it.
TEST_F(PlayerTest, RunningOutOfSampleSlotsIsSaidOnce) {
    testing::internal::CaptureStdout();
    int loaded = 0;
    for (int i = 0; i < 400; ++i)
        loaded += ConstantSound(16) != nullptr;
    Bytes mod = MakeMod();
    EXPECT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, 384);
    EXPECT_EQ(out, "ACK! All sample slots are in use: no more sounds or songs can be loaded "
                   "(load each sound once, or delete the mixer and create it again)\n");
    // A refused file still says nothing.
    testing::internal::CaptureStdout();
    Bytes text = {'h', 'i', '\n'};
    EXPECT_EQ(MP_LoadSoundMEM(player, text.data(), int32_t(text.size())), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PlayerTest, StopSongWithoutEffectVoicesKeepsTheMixerRunning) {
    MP_DeletePlayer(player);
    player = MP_CreatePlayer(-1, 0);
    Bytes mod = MakeMod(20000, 32);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    Mix(4096);
    MP_StopSong(player);
    EXPECT_EQ(MP_Playing(player), 0);
    EXPECT_TRUE(AllSilent(Mix(4096)));
    MP_StopSong(player);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    EXPECT_FALSE(AllSilent(Mix(4096)));
}

TEST_F(PlayerTest, SongVolumeChangesSoundingMusicVoicesAtOnce) {
    Bytes mod = MakeMod(20000, 32);
    ASSERT_EQ(MP_PlaySongMEM(player, mod.data(), int32_t(mod.size())), 1);
    Nuv_Sound sound = ConstantSound(44100);
    int32_t effect = MP_PlaySound(player, sound, 1, 0);
    Mix(4096);
    UWORD before = VC_VoiceGetVolume(0);
    ASSERT_GT(before, 0);
    MP_SetSongVolume(player, 0.5f);
    EXPECT_EQ(md_musicvolume, 64);
    EXPECT_EQ(VC_VoiceGetVolume(0), before / 2);
    EXPECT_EQ(VC_VoiceGetVolume(UBYTE(effect)), 256) << "effects keep theirs";
    MP_SetSongVolume(player, 0.0f);
    EXPECT_EQ(VC_VoiceGetVolume(0), 0);
    MP_SetSongVolume(player, 7.0f);
    EXPECT_EQ(md_musicvolume, 128);
}

} // namespace
