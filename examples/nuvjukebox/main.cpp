/* nuvjukebox: plays a tracker module with sound effects on top for a few
   seconds, without a screen: the sound side of a game, on any deliverable.
   On the BeOS deliverable the music and the effects go through the
   platform's streaming game sound, on the QNX deliverable (nuvjukebox_qnx)
   through the QNX Sound Architecture.

   usage: nuvjukebox [SECONDS [MODULE [CLICK.wav [SHOT.wav]]]]
   Without files it takes them from Debian's game data packages. */

#include <NuvLib.h>

#include "Audio.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

/* The argument when given, else the first candidate that can be read. */
std::string Pick(int argc, char** argv, int index, std::initializer_list<const char*> candidates) {
    if (index < argc)
        return argv[index];
    for (const char* candidate : candidates)
        if (std::ifstream(candidate).good())
            return candidate;
    return {};
}

int Jukebox(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    demo::AudioFiles files;
    files.music = Pick(argc, argv, 2,
                       {"/usr/share/games/tecnoballz/musics/area1-game2.mod",
                        "/usr/share/games/madbomber/music/gluppobe.mod"});
    files.click = Pick(argc, argv, 3,
                       {"/usr/share/games/tecnoballz/sounds/rbrique2.wav",
                        "/usr/share/sounds/alsa/Front_Center.wav"});
    files.shot = Pick(
        argc, argv, 4,
        {"/usr/share/games/tecnoballz/sounds/rtir_rak.wav", "/usr/share/sounds/alsa/Noise.wav"});
    std::printf("nuvjukebox: %d s of %s, effects %s and %s\n", seconds, files.music.c_str(),
                files.click.c_str(), files.shot.c_str());
    demo::Audio audio(files);
    /* Four effects a second, swept from left to right and back. */
    for (int quarter = 0; quarter < seconds * 4; ++quarter) {
        int32_t x = (quarter * 40) % 640;
        if (x >= 320)
            x = 639 - x;
        if (quarter % 2 == 0)
            audio.PlayClick(x);
        else
            audio.PlayShot(x);
        if (quarter % 4 == 0)
            audio.KeepMusicGoing();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::printf("nuvjukebox: done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, Jukebox);
}
