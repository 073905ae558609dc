// Cost of MP_ReadBuffer per second of audio, as a fraction of real time:
// a module alone, eight effect voices alone, both together, and libmikmod
// mixing the same module by itself through VC_WriteBytes.
//
//   sound_bench [module] [seconds of audio per case]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/FileImage.h"
#include "sound/MP_Player.h"

namespace {

constexpr int32_t kBlock = 4096;
constexpr double kBytesPerSecond = 44100.0 * 4;
constexpr int kEffectVoices = 8;

struct Case {
    bool music;
    bool effects;
};

// Seconds of mixing per second of audio.
double FacadeRatio(const std::vector<uint8_t>& module, Case c, double seconds) {
    MP_Player* player = MP_CreatePlayer(-1, kEffectVoices);
    if (player == nullptr)
        std::exit(1);
    // 1.5 s of 16-bit mono noise at 22050 Hz, started on every voice each
    // second, so that eight voices always sound.
    std::vector<int16_t> noise(22050 * 3 / 2);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = int16_t((i * 7919) % 20000 - 10000);
    std::vector<Nuv_Sound> sounds;
    for (int i = 0; i < kEffectVoices; ++i)
        sounds.push_back(MP_LoadSoundBuffer(player, noise.data(), int32_t(noise.size() * 2),
                                            22050 + i * 1000, 2, 1));
    if (c.music && MP_PlaySongMEM(player, module.data(), int32_t(module.size())) != 1)
        std::exit(1);
    std::vector<uint8_t> pcm(kBlock);
    const long blocks = long(seconds * kBytesPerSecond / kBlock);
    const long blocksPerSecond = long(kBytesPerSecond / kBlock);
    auto start = std::chrono::steady_clock::now();
    for (long block = 0; block < blocks; ++block) {
        if (c.effects && block % blocksPerSecond == 0)
            for (int i = 0; i < kEffectVoices; ++i)
                MP_PlaySound(player, sounds[size_t(i)], 0.7f, float(i) / 4 - 1);
        if (c.music && !MP_Playing(player))
            MP_PlaySongMEM(player, module.data(), int32_t(module.size()));
        MP_ReadBuffer(player, pcm.data(), kBlock);
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    MP_DeletePlayer(player);
    return spent.count() / (double(blocks) * kBlock / kBytesPerSecond);
}

// libmikmod alone: its no-sound driver (the software mixer with no device)
// and its default settings, or the facade's; the mixer read directly.
double LibmikmodRatio(const std::vector<uint8_t>& module, bool facadeSettings, double seconds) {
    static bool registered = false;
    if (!registered) {
        MikMod_RegisterDriver(&drv_nos);
        registered = true;
    }
    int number = 1;
    while (MikMod_DriverByOrdinal(number) != &drv_nos)
        ++number;
    md_device = UWORD(number);
    md_mixfreq = 44100;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_SOFT_SNDFX | DMODE_SURROUND;
    md_reverb = facadeSettings ? 6 : 0;
    md_musicvolume = 128;
    if (MikMod_Init("") != 0)
        std::exit(1);
    auto load = [&] {
        return Player_LoadMem(reinterpret_cast<const char*>(module.data()), int(module.size()), 255,
                              0);
    };
    MODULE* song = load();
    if (song == nullptr)
        std::exit(1);
    Player_Start(song);
    std::vector<uint8_t> pcm(kBlock);
    const long blocks = long(seconds * kBytesPerSecond / kBlock);
    auto start = std::chrono::steady_clock::now();
    for (long block = 0; block < blocks; ++block) {
        if (!Player_Active()) {
            Player_Free(song);
            song = load();
            Player_Start(song);
        }
        VC_WriteBytes(reinterpret_cast<SBYTE*>(pcm.data()), kBlock);
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Player_Free(song);
    MikMod_Exit();
    return spent.count() / (double(blocks) * kBlock / kBytesPerSecond);
}

} // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "/usr/share/games/tecnoballz/musics/area1-game2.mod";
    double seconds = argc > 2 ? std::atof(argv[2]) : 120;
    std::vector<uint8_t> module;
    if (!ReadFileImage(path, module)) {
        std::fprintf(stderr, "cannot read %s (Debian package tecnoballz-data)\n", path);
        return 1;
    }
    std::printf("MP_ReadBuffer, %g s of 44100 Hz 16-bit stereo per case, %s\n\n", seconds, path);
    std::printf("| case | mixing time / audio time | audio seconds mixed per second |\n");
    std::printf("|---|---|---|\n");
    auto row = [](const char* name, double ratio) {
        std::printf("| %s | %.5f | %.0f |\n", name, ratio, 1 / ratio);
    };
    row("module alone", FacadeRatio(module, {true, false}, seconds));
    row("8 effect voices alone", FacadeRatio(module, {false, true}, seconds));
    row("module and 8 effect voices", FacadeRatio(module, {true, true}, seconds));
    row("libmikmod alone, same module, its default settings (reverb 0)",
        LibmikmodRatio(module, false, seconds));
    row("libmikmod alone, same module, the facade's settings (reverb 6)",
        LibmikmodRatio(module, true, seconds));
    return 0;
}
