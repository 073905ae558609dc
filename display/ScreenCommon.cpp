#include "display/ScreenCommon.h"

#include <algorithm>

#include "display/Backend.h"

Nuv_ScreenDesc* Nuv_Screen = nullptr;
int32_t Nuv_ScreenFPS = 30;
int32_t Nuv_ScreenSkipEnabled = 1;
const int32_t Nuv_SpaceWidths[4] = {320, 640, 800, 1024};
const int32_t Nuv_SpaceHeights[4] = {240, 480, 600, 768};

namespace {

// Components outside 0-255 would spill into the neighbouring channels.
int32_t Component(int32_t value) {
    return std::min(std::max(value, 0), 255);
}

} // namespace

void Nuv_ScreenFillColorTables(const Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    for (int32_t i = 0; i < count; i++) {
        // The tables hold 256 entries: indices outside them are ignored.
        const int64_t n = static_cast<int64_t>(first) + i;
        if (n < 0 || n > 255) {
            continue;
        }
        const int32_t r = Component(colours[i].red), g = Component(colours[i].green),
                      b = Component(colours[i].blue);
        s->pal32[n] = static_cast<uint32_t>(r << 16 | g << 8 | b);
        s->pal16[n] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        s->pal15[n] = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
}

void Nuv_ScreenAddModifiedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !s->region) {
        return;
    }
    if (left == -1) {
        s->region->AddRect(0, 0, s->width, s->height);
    } else {
        s->region->AddRect(left, top, right, bottom);
    }
}

void Nuv_ScreenSetMaxFPS(int32_t fps) {
    Nuv_ScreenFPS = fps;
}

void Nuv_ScreenSkipEnable(bool on) {
    Nuv_ScreenSkipEnabled = on;
}

bool Nuv_ScreenGetCursorPos(int32_t* x, int32_t* y) {
    if (!Nuv_Screen) {
        return false;
    }
    *x = Nuv_LoadShared(Nuv_Screen->mousex);
    *y = Nuv_LoadShared(Nuv_Screen->mousey);
    return true;
}

void Nuv_ScreenDescribeBackBuffer(const Nuv_ScreenDesc* screen, Nuv_BackBufferDesc* desc) {
    desc->buffer = screen->buffer;
    desc->width = screen->width;
    desc->height = screen->height;
    desc->pitch = screen->pitch;
    desc->depth = screen->depth;
}

bool Nuv_ScreenTakeBackBuffer(Nuv_BackBufferDesc* desc) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s) {
        return false;
    }
    Nuv_ScreenDescribeBackBuffer(s, desc);
    s->locked = 1;
    return true;
}
