#ifndef NUVLIB_H
#define NUVLIB_H

/* The whole interface of the library: include this one header. */
#include "NuvLib/Core.h"
#include "NuvLib/Pixmap.h"
#include "NuvLib/Screen.h"
#include "NuvLib/Sound.h"

#endif
