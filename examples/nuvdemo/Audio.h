#ifndef NUVDEMO_AUDIO_H
#define NUVDEMO_AUDIO_H

/* Music and sound effects. Without a sound device, or without the files,
   the demo plays silently: every call here then does nothing. */

#include <NuvLib.h>

#include <cstdint>
#include <string>

namespace demo {

struct AudioFiles {
    std::string music; /* a tracker module */
    std::string click; /* WAV files: a sound played again and again ... */
    std::string shot;  /* ... and one made afresh for every shot */
};

class Audio {
  public:
    /* Opens the sound output and starts the music. */
    explicit Audio(const AudioFiles& files);
    /* Stops everything and closes the sound output. */
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /* Once a second or so: starts the song again when it has ended. */
    void KeepMusicGoing();
    void ToggleMusic();
    /* x is where on the screen the sound comes from (0 to 319). */
    void PlayClick(int32_t x);
    void PlayShot(int32_t x);

  private:
    MP_Player* mixer = nullptr;
    std::string musicPath;
    bool musicOn = true;
    Nuv_Sound click = nullptr;
    Nuv_SoundBuffer* shotSamples = nullptr;
};

} // namespace demo

#endif
