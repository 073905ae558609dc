#ifndef NUV_PLATFORM_PROCESS_H
#define NUV_PLATFORM_PROCESS_H

/* The QNX C library's process header, for _cmdname. */

#include "photon/Neutrino.h"

#endif
