#include "NuvLib/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NuvLib/Core.h"
#include "display/Backend.h"
#include "display/Present.h"
#include "display/ScreenCommon.h"

namespace {

struct Channel {
    uint32_t shift = 0;
    uint32_t bits = 0;
};

// The 8-bit display's channels; zero bits leave pal8 alone.
Channel pal8Red, pal8Green, pal8Blue;

Channel ChannelOf(uint32_t mask) {
    Channel channel;
    if (mask != 0) {
        channel.shift = __builtin_ctz(mask);
        channel.bits = std::min(__builtin_popcount(mask), 8);
    }
    return channel;
}

uint32_t Place(uint32_t component, Channel channel) {
    return (component >> (8 - channel.bits)) << channel.shift;
}

// Frees what the record owns besides the backend; no screen is left.
void Discard(Nuv_ScreenDesc* s) {
    Nuv_ScreenTakeHookRects(nullptr);
    std::free(s->d_buffer);
    std::free(s->buffer);
    delete s->region;
    std::free(s);
    Nuv_Screen = nullptr;
}

} // namespace

void Nuv_ScreenSetPal8Channels(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    pal8Red = ChannelOf(redMask);
    pal8Green = ChannelOf(greenMask);
    pal8Blue = ChannelOf(blueMask);
}

bool Nuv_ScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth) {
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenCreate")) {
        return false;
    }
    if (!title) {
        std::printf("Nuv_ScreenCreate: no title\n");
        return false;
    }
    if (Nuv_ScreenSizeRefused(width, height)) {
        return false;
    }
    // One screen per process: a new one replaces the old, whose window and
    // input thread go with it.
    if (Nuv_Screen) {
        Nuv_ScreenClose();
    }
    Nuv_Screen = static_cast<Nuv_ScreenDesc*>(std::calloc(1, sizeof(Nuv_ScreenDesc)));
    if (!Nuv_Screen) {
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    Nuv_ScreenDesc* s = Nuv_Screen;
    s->region = new (std::nothrow) Nuv_Region();
    s->d_scale = 1;
    s->scale = 1;
    s->pitch = width;
    s->width = width;
    s->height = height;
    s->depth = depth;
    s->buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height));
    // The backend yields none when memory ran out.
    if (s->region && s->buffer) {
        s->backend = Nuv_BackendCreate(title, width, height, depth);
    }
    if (!s->backend) {
        Discard(s);
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    return true;
}

// Without a screen the functions below do nothing and report failure.

bool Nuv_ScreenShow(bool) {
    if (!Nuv_Screen || !Nuv_Screen->backend) {
        std::printf("Nuv_ScreenShow: Unimplemented\n");
        return false;
    }
    Nuv_BackendShow(Nuv_Screen->backend);
    return true;
}

void Nuv_ScreenClose(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s) {
        std::printf("Nuv_ScreenClose: Unimplemented\n");
        return;
    }
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenClose")) {
        return;
    }
    if (s->backend) {
        Nuv_BackendDestroy(s->backend);
    }
    // The record owns both buffers and the region.
    Discard(s);
}

bool Nuv_ScreenGetBackBuffer(Nuv_BackBufferDesc* desc) {
    return Nuv_ScreenTakeBackBuffer(desc);
}

void Nuv_ScreenReleaseBackBuffer(void) {
    if (Nuv_Screen) {
        Nuv_Screen->locked = 0;
    }
}

void Nuv_ScreenClear(int32_t value) {
    if (!Nuv_Screen || !Nuv_Screen->backend) {
        std::printf("Nuv_ScreenClear: Unimplemented\n");
        return;
    }
    Nuv_BackendClear(Nuv_Screen->backend, value);
}

void Nuv_ScreenSetColorList(const Nuv_ColorEntry* colours, int32_t first, int32_t count,
                            int32_t update) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s) {
        return;
    }
    Nuv_ScreenFillColorTables(colours, first, count);
    const bool fillPal8 = pal8Red.bits || pal8Green.bits || pal8Blue.bits;
    for (int32_t i = 0; fillPal8 && i < count; i++) {
        const int64_t n = static_cast<int64_t>(first) + i;
        if (n < 0 || n > 255) {
            continue;
        }
        const uint32_t c = s->pal32[n];
        s->pal8[n] =
            static_cast<uint8_t>(Place(c >> 16 & 0xff, pal8Red) | Place(c >> 8 & 0xff, pal8Green) |
                                 Place(c & 0xff, pal8Blue));
    }
    if (!update || Nuv_ScreenRefusedInHook("Nuv_ScreenSetColorList")) {
        return;
    }
    if (s->locked) {
        Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        return;
    }
    Nuv_BackBufferDesc desc;
    Nuv_ScreenGetBackBuffer(&desc);
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenDirectBlit(0);
    Nuv_ScreenReleaseBackBuffer();
}

void Nuv_ScreenGetColorList(Nuv_ColorEntry*, int32_t, int32_t) {
    std::printf("Nuv_ScreenGetColorList: Unimplemented\n");
}

void Nuv_ScreenApplyScale(int32_t scale) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    Nuv_BackendResize(s->backend, s->width * scale, s->height * scale);
    Nuv_StoreShared(s->scale, scale);
    Nuv_StoreShared(s->d_scale, scale);
}

void Nuv_ScreenSetScale(int32_t scale) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    // The display buffer is sized for scale 2 at most.
    if (!s || !s->backend || (scale != 1 && scale != 2)) {
        return;
    }
    Nuv_BackendLock(s->backend);
    Nuv_ScreenApplyScale(scale);
    Nuv_BackendUnlock(s->backend);
}

bool Nuv_ScreenSetFullscreen(bool) {
    return false;
}

bool Nuv_ScreenIsFullscreen(void) {
    return false;
}

void Nuv_ScreenSetMultithreaded(bool) {}

bool Nuv_ScreenShowCursor(bool show) {
    return show;
}

int32_t Nuv_ScreenSetCursorPos(int32_t x, int32_t y) {
    if (!Nuv_Screen || !Nuv_Screen->backend) {
        std::printf("Nuv_ScreenSetCursorPos: Unimplemented\n");
        return -1;
    }
    Nuv_BackendWarpPointer(Nuv_Screen->backend, x, y);
    return 0;
}

bool Nuv_ScreenGetPosition(void*, int32_t*, int32_t*) {
    std::printf("Nuv_ScreenGetPosition: Unimplemented\n");
    return false;
}

bool Nuv_ScreenSetPosition(int32_t, int32_t) {
    std::printf("Nuv_ScreenSetPosition: Unimplemented\n");
    return false;
}

void Nuv_ScreenSetTitle(const char*) {
    std::printf("Nuv_ScreenSetTitle: not implemented\n");
}
