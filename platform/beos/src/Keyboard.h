#ifndef BEKITS_KEYBOARD_H
#define BEKITS_KEYBOARD_H

// The keyboard driver of the stand-in kits: BeOS key codes against the
// desktop's physical key codes (X keycodes, Linux input codes + 8).

#include "SupportDefs.h"

// 0 for a BeOS key code no key has.
uint32 DesktopCodeOfKey(uint8 key);
// 0 for a desktop key no BeOS key code stands for.
uint8 KeyOfDesktopCode(uint32 code);

#endif
