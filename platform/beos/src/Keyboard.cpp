#include "Keyboard.h"

#include <cstring>

#include "InterfaceDefs.h"
#include "WindowServer.h"
#include "platform/desktop/Desktop.h"

namespace {

// Linux input code of each BeOS key code; 0 where there is no key.
constexpr uint8 kInputCode[128] = {
    // 0x00: none, Escape, F1..F12, Print Screen, Scroll Lock, Pause
    0,
    1,
    59,
    60,
    61,
    62,
    63,
    64,
    65,
    66,
    67,
    68,
    87,
    88,
    99,
    70,
    // 0x10: Pause, `, 1..9, 0, -, =, Backspace, Insert
    119,
    41,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    10,
    11,
    12,
    13,
    14,
    110,
    // 0x20: Home, Page Up, Num Lock, KP /, KP *, KP -, Tab, Q..O
    102,
    104,
    69,
    98,
    55,
    74,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    // 0x30: P, [, ], \, Delete, End, Page Down, KP 7, 8, 9, KP +, Caps Lock, A, S, D, F
    25,
    26,
    27,
    43,
    111,
    107,
    109,
    71,
    72,
    73,
    78,
    58,
    30,
    31,
    32,
    33,
    // 0x40: G..L, ;, ', Enter, KP 4, 5, 6, left Shift, Z, X, C, V
    34,
    35,
    36,
    37,
    38,
    39,
    40,
    28,
    75,
    76,
    77,
    42,
    44,
    45,
    46,
    47,
    // 0x50: B, N, M, comma, full stop, slash, right Shift, Up, KP 1, 2, 3,
    // KP Enter, left Control, left Alt, Space, right Alt
    48,
    49,
    50,
    51,
    52,
    53,
    54,
    103,
    79,
    80,
    81,
    96,
    29,
    56,
    57,
    100,
    // 0x60: right Control, Left, Down, Right, KP 0, KP ., left and right
    // Meta, Menu
    97,
    105,
    108,
    106,
    82,
    83,
    125,
    126,
    127,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
};

bool Held(const key_info& info, uint8 key) {
    return info.key_states[key / 8] & (0x80 >> (key % 8));
}

} // namespace

uint32 DesktopCodeOfKey(uint8 key) {
    return key < 128 && kInputCode[key] ? kInputCode[key] + 8u : 0;
}

uint8 KeyOfDesktopCode(uint32 code) {
    for (uint8 key = 1; key < 128; ++key)
        if (kInputCode[key] && kInputCode[key] + 8u == code)
            return key;
    return 0;
}

status_t get_key_info(key_info* info) {
    if (!info)
        return B_BAD_VALUE;
    std::memset(info, 0, sizeof(*info));
    for (uint32 code : nuv_desktop::HeldKeys()) {
        const uint8 key = KeyOfDesktopCode(code);
        if (key)
            info->key_states[key / 8] |= uint8(0x80 >> (key % 8));
    }
    if (Held(*info, 0x4b))
        info->modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
    if (Held(*info, 0x56))
        info->modifiers |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
    if (Held(*info, 0x3b))
        info->modifiers |= B_CAPS_LOCK;
    if (Held(*info, 0x5c) || Held(*info, 0x60))
        info->modifiers |= B_CONTROL_KEY;
    if (Held(*info, 0x5d) || Held(*info, 0x5f))
        info->modifiers |= B_COMMAND_KEY;
    if (Held(*info, 0x66) || Held(*info, 0x67))
        info->modifiers |= B_OPTION_KEY;
    return B_OK;
}

// The views see the pointer move as they see the user move it.
status_t set_mouse_position(int32 x, int32 y) {
    nuv_desktop::SetPointerPosition(x, y);
    WindowServer& server = WindowServer::Get();
    server.Post([&server] { server.PointerMoved(); });
    return B_OK;
}
