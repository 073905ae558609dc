#ifndef BEKITS_INTERFACEDEFS_H
#define BEKITS_INTERFACEDEFS_H

/* Interface Kit: the keyboard's state and the pointer's position. */

#include "SupportDefs.h"

/* Key k (1..127) is held when bit 0x80 >> (k % 8) of key_states[k / 8] is
   set. */
struct key_info {
    uint32 modifiers;
    uint8 key_states[16];
};

/* Bits of the modifier word. */
enum : uint32 {
    B_SHIFT_KEY = 0x1,
    B_COMMAND_KEY = 0x2,
    B_CONTROL_KEY = 0x4,
    B_CAPS_LOCK = 0x8,
    B_OPTION_KEY = 0x40,
    B_LEFT_SHIFT_KEY = 0x100,
    B_RIGHT_SHIFT_KEY = 0x200,
};

BEKITS_EXPORT status_t get_key_info(key_info* info);
/* Moves the pointer to screen position (x, y). */
BEKITS_EXPORT status_t set_mouse_position(int32 x, int32 y);

#endif
