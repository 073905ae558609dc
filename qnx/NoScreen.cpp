// The screen work of the requests while the deliverable has no Photon
// window: every step finds no screen and does nothing, and answers as it
// does without one.

#include "qnx/Requests.h"

int32_t Nuv_PhScreenCreate(const char*, int32_t, int32_t, int32_t) {
    return 0; // no window
}
int32_t Nuv_PhScreenClose() {
    return 0;
}
int32_t Nuv_PhScreenShow() {
    return 0;
}
int32_t Nuv_PhScreenHide() {
    return 0;
}
int32_t Nuv_PhScreenFlip() {
    return 0;
}
int32_t Nuv_PhScreenSetColorList(int32_t) {
    return 0;
}
// Without a screen the full-screen switch reports what it was asked.
int32_t Nuv_PhScreenSetFullscreen(int32_t on) {
    return on;
}
int32_t Nuv_PhScreenSetScale(int32_t) {
    return 0;
}
int32_t Nuv_PhScreenSetTitle(const char*) {
    return 0;
}
int32_t Nuv_PhScreenGetPosition() {
    return 0;
}
int32_t Nuv_PhScreenSetPosition(int32_t, int32_t) {
    return 0;
}
int32_t Nuv_PhScreenSetCursorPos(int32_t, int32_t) {
    return 0;
}
int32_t Nuv_PhScreenShowCursor(int32_t show) {
    return show;
}
