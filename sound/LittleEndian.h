#ifndef NUV_SOUND_LITTLEENDIAN_H
#define NUV_SOUND_LITTLEENDIAN_H

/* WAV headers store their numbers little-endian, whatever the host. */

#include <stdint.h>

inline uint32_t Nuv_ReadLE32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

inline uint16_t Nuv_ReadLE16(const uint8_t* bytes) {
    return uint16_t(bytes[0] | bytes[1] << 8);
}

#endif
