#ifndef BEKITS_GAMESOUNDDEFS_H
#define BEKITS_GAMESOUNDDEFS_H

/* Game Kit: the format of game sounds. */

#include "SupportDefs.h"

struct gs_audio_format {
    enum format { B_GS_U8 = 1, B_GS_S16 = 2, B_GS_F = 3, B_GS_S32 = 4 };
    enum { B_GS_BIG_ENDIAN = 1, B_GS_LITTLE_ENDIAN = 2 };
    float frame_rate;
    uint32 channel_count;
    uint32 format;
    uint32 byte_order;
    size_t buffer_size; /* 0: the device's default */
};

class BGameSoundDevice;

#endif
