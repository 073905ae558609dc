#ifndef NUVLIB_KEYS_H
#define NUVLIB_KEYS_H

/** @file
    Names for the numbers the input hooks deliver: key codes, mouse buttons
    and modifier bits. Constants only; nothing here is exported.

    Every deliverable translates its keys to the same codes: a printable key
    delivers its unshifted character (Shift never changes it, letters are
    always lower case), Backspace, Tab and Return deliver 8, 9 and 10, and the
    other keys deliver codes from 256 up. Codes 282-287, 292, 295-303 and
    314-319 are never delivered.

    Two keypad keys act on the screen instead of (or as well as) reaching
    the game:
    - keypad Enter: Linux toggles the scale between 1 and 2 and delivers
      NUV_KEY_NONE; BeOS switches between window and full screen and delivers
      nothing; QNX switches full screen (with the video overlay only) and
      delivers NUV_KEY_QNX_KP_ENTER on press and release.
    - keypad +: Linux leaves it alone and delivers NUV_KEY_LINUX_KP_PLUS;
      BeOS steps the scale in a window, delivers nothing and sets
      NUV_MOD_KP_PLUS on other keys while held; QNX steps the scale in a
      window and delivers NUV_KEY_NONE. */

/** Key codes passed to the key hook (`key` argument of Nuv_EventKey). */
enum Nuv_KeyCode {
    /** Delivered for a key the library keeps (above) and, on BeOS, for keys
        without a code (Option, Menu). */
    NUV_KEY_NONE = 0,

    NUV_KEY_BACKSPACE = 8,
    NUV_KEY_TAB = 9,
    NUV_KEY_RETURN = 10, /**< Return and Enter deliver 10, not 13. */

    NUV_KEY_SPACE = 32,
    NUV_KEY_APOSTROPHE = 39,
    NUV_KEY_COMMA = 44,
    NUV_KEY_MINUS = 45,
    NUV_KEY_PERIOD = 46,
    NUV_KEY_SLASH = 47,
    NUV_KEY_0 = 48,
    NUV_KEY_1 = 49,
    NUV_KEY_2 = 50,
    NUV_KEY_3 = 51,
    NUV_KEY_4 = 52,
    NUV_KEY_5 = 53,
    NUV_KEY_6 = 54,
    NUV_KEY_7 = 55,
    NUV_KEY_8 = 56,
    NUV_KEY_9 = 57,
    NUV_KEY_SEMICOLON = 59,
    NUV_KEY_EQUALS = 61,
    NUV_KEY_LEFTBRACKET = 91,
    NUV_KEY_BACKSLASH = 92, /**< Also the key left of 1 on BeOS. */
    NUV_KEY_RIGHTBRACKET = 93,
    NUV_KEY_GRAVE = 96,
    NUV_KEY_A = 97,
    NUV_KEY_B = 98,
    NUV_KEY_C = 99,
    NUV_KEY_D = 100,
    NUV_KEY_E = 101,
    NUV_KEY_F = 102,
    NUV_KEY_G = 103,
    NUV_KEY_H = 104,
    NUV_KEY_I = 105,
    NUV_KEY_J = 106,
    NUV_KEY_K = 107,
    NUV_KEY_L = 108,
    NUV_KEY_M = 109,
    NUV_KEY_N = 110,
    NUV_KEY_O = 111,
    NUV_KEY_P = 112,
    NUV_KEY_Q = 113,
    NUV_KEY_R = 114,
    NUV_KEY_S = 115,
    NUV_KEY_T = 116,
    NUV_KEY_U = 117,
    NUV_KEY_V = 118,
    NUV_KEY_W = 119,
    NUV_KEY_X = 120,
    NUV_KEY_Y = 121,
    NUV_KEY_Z = 122,

    NUV_KEY_ESCAPE = 256,
    NUV_KEY_F1 = 257,
    NUV_KEY_F2 = 258,
    NUV_KEY_F3 = 259,
    NUV_KEY_F4 = 260,
    NUV_KEY_F5 = 261,
    NUV_KEY_F6 = 262,
    NUV_KEY_F7 = 263,
    NUV_KEY_F8 = 264,
    NUV_KEY_F9 = 265,
    NUV_KEY_F10 = 266,
    NUV_KEY_F11 = 267,
    NUV_KEY_F12 = 268,
    NUV_KEY_PRINT = 269,
    NUV_KEY_SCROLLLOCK = 270,
    NUV_KEY_PAUSE = 271,
    NUV_KEY_INSERT = 272,
    NUV_KEY_HOME = 273,
    NUV_KEY_PAGEUP = 274,
    NUV_KEY_DELETE = 275,
    NUV_KEY_END = 276,
    NUV_KEY_PAGEDOWN = 277,
    NUV_KEY_NUMLOCK = 278,
    NUV_KEY_KP_DIVIDE = 279,
    NUV_KEY_KP_MULTIPLY = 280,
    NUV_KEY_KP_MINUS = 281,
    NUV_KEY_UP = 288,
    NUV_KEY_LEFT = 289,
    NUV_KEY_DOWN = 290,
    NUV_KEY_RIGHT = 291,
    NUV_KEY_KP_EQUALS = 293,
    NUV_KEY_KP_PERIOD = 294,
    NUV_KEY_KP_0 = 304,
    NUV_KEY_KP_1 = 305,
    NUV_KEY_KP_2 = 306,
    NUV_KEY_KP_3 = 307,
    NUV_KEY_KP_4 = 308,
    NUV_KEY_KP_5 = 309,
    NUV_KEY_KP_6 = 310,
    NUV_KEY_KP_7 = 311,
    NUV_KEY_KP_8 = 312,
    NUV_KEY_KP_9 = 313,
    NUV_KEY_CAPSLOCK = 320,
    NUV_KEY_LSHIFT = 321,
    NUV_KEY_LCTRL = 322,
    NUV_KEY_LMETA = 323,
    NUV_KEY_LALT = 324, /**< Left Command on BeOS. */
    NUV_KEY_RALT = 325, /**< Right Command on BeOS. */
    NUV_KEY_RMETA = 326,
    NUV_KEY_RCTRL = 327,
    NUV_KEY_RSHIFT = 328,

    /** Keys outside the table deliver the platform's own symbol, which no
        other platform produces, after the line "unknown key %d". Two of
        them are worth naming: keypad + on Linux (its X keysym) and keypad
        Enter on QNX (its Photon key symbol, on press and on release). */
    NUV_KEY_LINUX_KP_PLUS = 0xFFAB,
    NUV_KEY_QNX_KP_ENTER = 0xF08D
};

/** Mouse button numbers (`button` argument of Nuv_EventMouseButton). Linux
    delivers only the left and right buttons (no middle button, no wheel). */
enum Nuv_MouseButton {
    NUV_BUTTON_LEFT = 0,
    NUV_BUTTON_RIGHT = 1,
    NUV_BUTTON_MIDDLE = 2 /**< BeOS and QNX only. */
};

/** Bits of the `modifiers` argument of Nuv_EventKey. Linux and QNX always
    pass 0; BeOS sets these bits. */
enum Nuv_KeyModifier {
    NUV_MOD_SHIFT = 0x01,  /**< BeOS: a Shift key or Caps Lock is held. */
    NUV_MOD_KP_PLUS = 0x80 /**< BeOS: keypad + is held. */
};

#endif
