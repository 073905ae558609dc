#ifndef NUV_PLATFORM_PH_H
#define NUV_PLATFORM_PH_H

/* The Photon microGUI's header: events, regions, drawing and the video
   overlay of the stand-in layer (<Pt.h> includes it all too). */

#include "photon/Draw.h"
#include "photon/Photon.h"
#include "photon/Video.h"
#include "photon/Window.h"

#endif
