#ifndef NUVLIB_SOUND_H
#define NUVLIB_SOUND_H

/* Sound: the PCM stream and sound buffers, then the engine, effects and music. */
#include "NuvLib/SoundStream.h"
#include "NuvLib/SoundEngine.h"

#endif
