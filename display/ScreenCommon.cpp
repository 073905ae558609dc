#include "display/ScreenCommon.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "core/Hooks.h"
#include "core/Process.h"
#include "display/Backend.h"

Nuv_ScreenDesc* Nuv_Screen = nullptr;
int32_t Nuv_ScreenFPS = 30;
int32_t Nuv_ScreenSkipEnabled = 1;
const int32_t Nuv_SpaceWidths[4] = {320, 640, 800, 1024};
const int32_t Nuv_SpaceHeights[4] = {240, 480, 600, 768};

namespace {

// The rectangles hooks marked since the last presentation, newest first.
struct HookRect {
    Nuv_RectStruct rect;
    HookRect* next;
};
std::atomic<HookRect*> hookRects{nullptr};

std::atomic<bool> inQuitHook{false};

bool MarksWaitOutsideTheHold(const Nuv_ScreenDesc* s) {
#if NUV_FOR_LINUX || NUV_FOR_BEOS
    return s->bitmaplock && Nuv_LoadShared(s->locked) == 0;
#else
    (void)s;
    return false;
#endif
}

} // namespace

bool Nuv_ScreenRefusedInHook(const char* function) {
    if (!Nuv_InHookThread()) {
        return false;
    }
    std::printf("%s: refused in a hook\n", function);
    return true;
}

void Nuv_ScreenCallCleanup() {
    Nuv_EventVoidFunc cleanup = Nuv_HookRead(Nuv_EventCleanup);
    if (!cleanup) {
        return;
    }
    Nuv_HookThreadScope hooks;
    cleanup();
}

void Nuv_ScreenTakeHookRects(Nuv_Region* region) {
    HookRect* newest = hookRects.exchange(nullptr, std::memory_order_acquire);
    HookRect* oldest = nullptr;
    while (newest) {
        HookRect* next = newest->next;
        newest->next = oldest;
        oldest = newest;
        newest = next;
    }
    while (oldest) {
        HookRect* next = oldest->next;
        if (region) {
            const Nuv_RectStruct& r = oldest->rect;
            region->AddRect(r.left, r.top, r.right, r.bottom);
        }
        delete oldest;
        oldest = next;
    }
}

void Nuv_ScreenQuitStep(bool closeRequested, void (*beforeHook)()) {
    if (!closeRequested || inQuitHook.load()) {
        return;
    }
    Nuv_EventVoidFunc quit = Nuv_HookRead(Nuv_EventQuit);
    if (!quit) {
        Nuv_ExitProcess(0);
    }
    if (beforeHook) {
        beforeHook();
    }
    inQuitHook = true;
    quit();
    inQuitHook = false;
}

void Nuv_ScreenFillColorTables(const Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    for (int32_t i = 0; i < count; i++) {
        // The tables hold 256 entries: indices outside them are ignored.
        const int64_t n = static_cast<int64_t>(first) + i;
        if (n < 0 || n > 255) {
            continue;
        }
        const int32_t r = Nuv_ColorComponent(colours[i].red),
                      g = Nuv_ColorComponent(colours[i].green),
                      b = Nuv_ColorComponent(colours[i].blue);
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
        left = top = 0;
        right = s->width;
        bottom = s->height;
    }
    // A hook's mark must not touch the region the game's thread presents
    // from: it waits in a list of its own, pushed without a lock. So does a
    // game's mark made outside its hold of the back buffer where other
    // threads present under bitmaplock (the BeOS blitter and scale key).
    if (Nuv_InHookThread() || MarksWaitOutsideTheHold(s)) {
        if (HookRect* mark = new (std::nothrow) HookRect{{left, top, right, bottom}, nullptr}) {
            mark->next = hookRects.load(std::memory_order_relaxed);
            while (!hookRects.compare_exchange_weak(mark->next, mark, std::memory_order_release,
                                                    std::memory_order_relaxed)) {
            }
        }
        return;
    }
    s->region->AddRect(left, top, right, bottom);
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

bool Nuv_ScreenSizeRefused(int32_t width, int32_t height) {
    constexpr int32_t kMaxSide = 16383;
    if (width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide) {
        return false;
    }
    std::printf("Nuv_ScreenCreate: bad size %dx%d\n", width, height);
    return true;
}
