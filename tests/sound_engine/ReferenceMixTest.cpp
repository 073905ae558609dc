// The facade's mixing against libmikmod's own rendering: a module mixed
// through MP_ReadBuffer gives the same bytes as libmikmod's raw disk writer
// playing it with the same settings. libmikmod's state is the process's, so
// each rendering runs in a child process of its own.

#include <gtest/gtest.h>

#include <fstream>

#include "sound/MP_Player.h"
#include "support/SoundFixtures.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using namespace sound_fixtures;

namespace {

// Ten seconds of 44100 Hz 16-bit stereo.
constexpr size_t kBytes = 44100 * 4 * 10;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libmikmod alone: its raw driver, chosen by number, writes what it mixes
// to `out` while MikMod_Update is called.
int RenderWithRawDriver(const std::string& module, const std::string& out) {
    md_mixfreq = 44100;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_SOFT_SNDFX | DMODE_SURROUND;
    md_reverb = 6;
    md_pansep = 128;
    md_volume = md_musicvolume = md_sndfxvolume = 128;
    MikMod_RegisterDriver(&drv_raw);
    int number = 1;
    while (MikMod_DriverByOrdinal(number) != &drv_raw)
        ++number;
    md_device = UWORD(number);
    for (MLOADER* loader : {&load_uni, &load_xm, &load_s3m, &load_mod, &load_mtm, &load_stm,
                            &load_med, &load_ult, &load_669})
        MikMod_RegisterLoader(loader);
    std::string arguments = "file=" + out;
    if (MikMod_Init(arguments.c_str()) != 0)
        return 2;
    MODULE* song = Player_Load(module.c_str(), 255, 0);
    if (song == nullptr)
        return 3;
    Player_Start(song);
    // The raw driver writes a block per update; enough updates for kBytes.
    for (int update = 0; update < 2000 && Player_Active(); ++update) {
        MikMod_Update();
        struct stat written;
        if (stat(out.c_str(), &written) == 0 && size_t(written.st_size) >= kBytes)
            break;
    }
    Player_Stop();
    Player_Free(song);
    MikMod_Exit();
    return 0;
}

int RenderWithFacade(const std::string& module, const std::string& out) {
    MP_Player* player = MP_CreatePlayer(-1, 8);
    if (player == nullptr || MP_PlaySong(player, module.c_str()) != 1)
        return 2;
    Bytes pcm(kBytes);
    for (size_t at = 0; at < kBytes; at += 4096)
        MP_ReadBuffer(player, pcm.data() + at, int32_t(std::min<size_t>(4096, kBytes - at)));
    MP_DeletePlayer(player);
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
    return 0;
}

// A song plays no more past its end, where libmikmod's own rendering goes
// on sounding its last notes: only the song's own length, when given, is
// compared.
void ExpectSameBytes(const std::string& module, size_t songBytes = kBytes) {
    nuv_test::TempDir dir;
    std::string reference = dir / "reference.raw", facade = dir / "facade.raw";
    auto raw = nuv_test::RunInChild([&] { return RenderWithRawDriver(module, reference); }, 60000);
    ASSERT_TRUE(raw.exited && raw.status == 0) << raw.status << raw.out << raw.err;
    auto mixed = nuv_test::RunInChild([&] { return RenderWithFacade(module, facade); }, 60000);
    ASSERT_TRUE(mixed.exited && mixed.status == 0) << mixed.status << mixed.out << mixed.err;
    Bytes expected = ReadBytes(reference), actual = ReadBytes(facade);
    ASSERT_EQ(actual.size(), kBytes);
    // A song shorter than ten seconds ends the reference early.
    ASSERT_GT(expected.size(), 44100u * 4) << module;
    size_t compared = std::min({expected.size(), actual.size(), songBytes});
    EXPECT_FALSE(AllSilent(Bytes(actual.begin(), actual.begin() + long(compared))));
    auto mismatch =
        std::mismatch(expected.begin(), expected.begin() + long(compared), actual.begin());
    EXPECT_EQ(mismatch.first, expected.begin() + long(compared))
        << module << ": first difference at byte " << (mismatch.first - expected.begin());
}

class ReferenceMixTest : public ::testing::TestWithParam<PackagedModule> {};

TEST_P(ReferenceMixTest, FacadeMixesTheBytesLibmikmodRenders) {
    SKIP_WITHOUT(GetParam().path, GetParam().package);
    ExpectSameBytes(GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(PackagedModules, ReferenceMixTest, ::testing::ValuesIn(PackagedModules()),
                         [](const ::testing::TestParamInfo<PackagedModule>& info) {
                             std::string name = std::strrchr(info.param.path, '/') + 1;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(ReferenceMix, WrittenModule) {
    nuv_test::TempDir dir;
    Bytes mod = MakeMod(60000, 64);
    std::ofstream(dir / "test.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(mod.data()), std::streamsize(mod.size()));
    // 64 ticks of 882 frames.
    ExpectSameBytes(dir / "test.mod", 64 * 882 * 4);
}

} // namespace
