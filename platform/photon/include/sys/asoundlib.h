#ifndef NUV_PLATFORM_SYS_ASOUNDLIB_H
#define NUV_PLATFORM_SYS_ASOUNDLIB_H

/* The QNX Sound Architecture's header: the PCM playback calls of the
   stand-in layer. Not to be included beside alsa-lib's headers. */

#include "photon/Qsa.h"

#endif
