#ifndef NUV_DISPLAY_KEYTABLE_H
#define NUV_DISPLAY_KEYTABLE_H

// The library's key codes, by X keysym: the platforms whose key symbols
// follow X's numbering translate through this one table.

#include <cstdint>

// Sets *code and returns true for a printable key (its unshifted
// character) or a key of the table; false for any other key.
bool Nuv_KeyCodeForKeysym(uint32_t keysym, int32_t* code);

#endif
