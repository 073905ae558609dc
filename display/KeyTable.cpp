#include "display/KeyTable.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace {

struct KeyMapping {
    uint32_t keysym;
    int32_t code;
};

// Keys outside the printable set, sorted by keysym for the binary search.
// Right Alt is AltGr (ISO_Level3_Shift) on most European keymaps, and the
// keypad's decimal key a separator (KP_Separator) on those whose decimal
// point is a comma: the same keys deliver the same codes on every keymap.
const KeyMapping kKeyTable[] = {
    {XK_ISO_Level3_Shift, 325},
    {XK_BackSpace, 8},
    {XK_Tab, 9},
    {XK_Return, 10},
    {XK_Pause, 271},
    {XK_Scroll_Lock, 270},
    {XK_Escape, 256},
    {XK_Home, 273},
    {XK_Left, 289},
    {XK_Up, 288},
    {XK_Right, 291},
    {XK_Down, 290},
    {XK_Prior, 274},
    {XK_Next, 277},
    {XK_End, 276},
    {XK_Print, 269},
    {XK_Insert, 272},
    {XK_Num_Lock, 278},
    {XK_KP_Multiply, 280},
    {XK_KP_Separator, 294},
    {XK_KP_Subtract, 281},
    {XK_KP_Decimal, 294},
    {XK_KP_Divide, 279},
    {XK_KP_0, 304},
    {XK_KP_1, 305},
    {XK_KP_2, 306},
    {XK_KP_3, 307},
    {XK_KP_4, 308},
    {XK_KP_5, 309},
    {XK_KP_6, 310},
    {XK_KP_7, 311},
    {XK_KP_8, 312},
    {XK_KP_9, 313},
    {XK_KP_Equal, 293},
    {XK_F1, 257},
    {XK_F2, 258},
    {XK_F3, 259},
    {XK_F4, 260},
    {XK_F5, 261},
    {XK_F6, 262},
    {XK_F7, 263},
    {XK_F8, 264},
    {XK_F9, 265},
    {XK_F10, 266},
    {XK_F11, 267},
    {XK_F12, 268},
    {XK_Shift_L, 321},
    {XK_Shift_R, 328},
    {XK_Control_L, 322},
    {XK_Control_R, 327},
    {XK_Caps_Lock, 320},
    {XK_Meta_L, 323},
    {XK_Meta_R, 326},
    {XK_Alt_L, 324},
    {XK_Alt_R, 325},
    {XK_Delete, 275},
};

// Printable keys deliver their unshifted character, which is their keysym.
bool IsPrintable(uint32_t keysym) {
    switch (keysym) {
    case XK_space:
    case XK_apostrophe:
    case XK_comma:
    case XK_minus:
    case XK_period:
    case XK_slash:
    case XK_semicolon:
    case XK_equal:
    case XK_bracketleft:
    case XK_backslash:
    case XK_bracketright:
    case XK_grave:
        return true;
    default:
        return (keysym >= XK_0 && keysym <= XK_9) || (keysym >= XK_a && keysym <= XK_z);
    }
}

} // namespace

bool Nuv_KeyCodeForKeysym(uint32_t keysym, int32_t* code) {
    if (IsPrintable(keysym)) {
        *code = static_cast<int32_t>(keysym);
        return true;
    }
    const KeyMapping* end = std::end(kKeyTable);
    const KeyMapping* found =
        std::lower_bound(std::begin(kKeyTable), end, keysym,
                         [](const KeyMapping& entry, uint32_t k) { return entry.keysym < k; });
    if (found == end || found->keysym != keysym) {
        return false;
    }
    *code = found->code;
    return true;
}
