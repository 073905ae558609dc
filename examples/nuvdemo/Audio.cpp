#include "Audio.h"

/* Silent for now: the calls land here once the sound interface is in the
   library. */
namespace demo {

Audio::Audio(const AudioFiles&) {}
Audio::~Audio() {}
void Audio::KeepMusicGoing() {}
void Audio::ToggleMusic() {}
void Audio::PlayClick(int32_t) {}
void Audio::PlayShot(int32_t) {}

} // namespace demo
