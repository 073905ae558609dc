#ifndef NUV_QNX_REQUESTS_H
#define NUV_QNX_REQUESTS_H

// Screen requests from the game's threads to the Photon thread. A request
// is five words: the code and up to four arguments (unused ones 0); the
// reply is one 32-bit word, 0 unless the request yields a result. The
// words are as wide as a pointer, so that the title of requests 0 and 9
// travels whole on 64-bit systems too; on 32-bit x86 the request is the
// classic 20 bytes.

#include <cstdint>

enum Nuv_RequestCode : int32_t {
    Nuv_RequestCreateScreen = 0, // title, width, height, depth
    Nuv_RequestCloseScreen = 1,
    Nuv_RequestShow = 2,
    Nuv_RequestHide = 3,
    Nuv_RequestFlip = 4,
    Nuv_RequestSetColorList = 5, // update flag
    Nuv_RequestFullscreenOn = 6,
    Nuv_RequestFullscreenOff = 7,
    Nuv_RequestSetScale = 8,      // scale
    Nuv_RequestSetTitle = 9,      // title
    Nuv_RequestGetPosition = 10,  // reply: x << 16 | (y & 0xFFFF)
    Nuv_RequestSetPosition = 11,  // x, y
    Nuv_RequestSetCursorPos = 12, // x, y
    Nuv_RequestShowCursor = 13,   // show flag
    Nuv_RequestCount = 14,        // this code and above are answered with 0
};

struct Nuv_Request {
    intptr_t code;
    intptr_t arg[4];
};

// Sends a request and waits for its reply; returns the reply, or 0 when
// the send fails. Called on the Photon thread itself (from a hook), it
// does the work in place instead, since a send would wait for itself.
int32_t Nuv_SendRequest(int32_t code, intptr_t arg0 = 0, intptr_t arg1 = 0, intptr_t arg2 = 0,
                        intptr_t arg3 = 0);
inline int32_t Nuv_SendRequest(int32_t code, const char* text) {
    return Nuv_SendRequest(code, reinterpret_cast<intptr_t>(text));
}

// Whether the caller is the Photon thread.
bool Nuv_IsPhotonThread();

// The work behind each code, on the Photon thread. Each returns the step's
// own result; the handler shapes the reply as the code says (the low byte
// for show, hide, full screen and set position; 0 or 1 for show cursor).
int32_t Nuv_PhScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth);
int32_t Nuv_PhScreenClose();
int32_t Nuv_PhScreenShow();
int32_t Nuv_PhScreenHide();
int32_t Nuv_PhScreenFlip();
int32_t Nuv_PhScreenSetColorList(int32_t update);
int32_t Nuv_PhScreenSetFullscreen(int32_t on);
int32_t Nuv_PhScreenSetScale(int32_t scale);
int32_t Nuv_PhScreenSetTitle(const char* title);
int32_t Nuv_PhScreenGetPosition();
int32_t Nuv_PhScreenSetPosition(int32_t x, int32_t y);
int32_t Nuv_PhScreenSetCursorPos(int32_t x, int32_t y);
int32_t Nuv_PhScreenShowCursor(int32_t show);

#endif
