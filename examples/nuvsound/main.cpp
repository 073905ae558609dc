/* nuvsound: a command-line game on the QNX deliverable. It plays a tracker
   module and, every half second, one of two sound effects panned from side
   to side, for a few seconds, then returns; the library ends the process.

   usage: nuvsound [seconds] [music.mod] [effect.wav ...]

   On Linux it runs on the Photon layer, whose sound goes to ALSA's default
   device; NUV_PHOTON_CAPTURE_WAV=file.wav also writes it to a WAV file
   (scripts/qnx-sound.sh does so, on a null device when there is no sound
   card). */

#include <NuvLib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool Exists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

const char* FirstThatExists(std::initializer_list<const char*> paths) {
    for (const char* path : paths)
        if (Exists(path))
            return path;
    return nullptr;
}

int Game(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 6;
    const char* music = argc > 2
                            ? argv[2]
                            : FirstThatExists({"/usr/share/games/tecnoballz/musics/tecnoballz.mod",
                                               "/usr/share/games/madbomber/music/gluppobe.mod"});
    std::vector<const char*> effectFiles;
    for (int i = 3; i < argc; ++i)
        effectFiles.push_back(argv[i]);
    if (effectFiles.empty())
        for (const char* path : {"/usr/share/games/tecnoballz/sounds/rbrique2.wav",
                                 "/usr/share/games/tecnoballz/sounds/rtir_rak.wav",
                                 "/usr/share/sounds/alsa/Front_Center.wav"})
            if (Exists(path))
                effectFiles.push_back(path);

    if (Nuv_ModMixerCreate(8) == nullptr) {
        std::printf("nuvsound: no sound device\n");
        return 1;
    }
    if (music != nullptr && Nuv_ModMixerSongPlayFile(music))
        std::printf("nuvsound: playing %s\n", music);
    std::vector<Nuv_Sound> effects;
    for (const char* path : effectFiles)
        if (Nuv_Sound sound = Nuv_SoundCreateFromFile(path))
            effects.push_back(sound);
    std::printf("nuvsound: %zu effects, %d s\n", effects.size(), seconds);
    std::fflush(stdout);

    for (int tick = 0; tick < seconds * 2; ++tick) {
        if (!effects.empty()) {
            float pan = tick % 4 < 2 ? -0.8f : 0.8f;
            Nuv_SoundStart(effects[size_t(tick) % effects.size()], 1.0f, pan, 0);
        }
        Nuv_TimeSleepMS(500);
    }
    /* Deleting the mixer plays out the device and releases the sounds. */
    Nuv_ModMixerDelete();
    std::printf("nuvsound: done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, Game);
}
