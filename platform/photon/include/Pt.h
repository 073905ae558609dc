#ifndef NUV_PLATFORM_PT_H
#define NUV_PLATFORM_PT_H

/* The Photon widget library's header, as a Photon program includes it: the
   application, loop and threads, windows and their events, drawing and the
   video overlay of the stand-in layer. */

#include "photon/Draw.h"
#include "photon/Photon.h"
#include "photon/Video.h"
#include "photon/Window.h"

#endif
