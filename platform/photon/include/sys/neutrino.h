#ifndef NUV_PLATFORM_SYS_NEUTRINO_H
#define NUV_PLATFORM_SYS_NEUTRINO_H

/* Neutrino's kernel calls of the stand-in layer: MsgSend and MsgReply. */

#include "photon/Neutrino.h"

#endif
