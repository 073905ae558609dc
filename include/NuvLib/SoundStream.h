#ifndef NUVLIB_SOUNDSTREAM_H
#define NUVLIB_SOUNDSTREAM_H

/* PCM output stream, WAV readers and sound buffers. */
#include "NuvLib/Export.h"

#endif
