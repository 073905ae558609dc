#ifndef NUVLIB_SOUNDENGINE_H
#define NUVLIB_SOUNDENGINE_H

/* Sound engine, sound effects and module music. */
#include "NuvLib/SoundStream.h"

#endif
