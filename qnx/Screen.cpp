// The QNX screen API on the game's thread: each operation that touches
// Photon is a request to the Photon thread (qnx/PhWindow.cpp and
// qnx/PhPresent.cpp do the work).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Hooks.h"
#include "core/Process.h"
#include "display/ScreenCommon.h"
#include "qnx/PhScreen.h"
#include "qnx/Requests.h"

namespace {

int32_t ModeFor(int32_t width, int32_t height) {
    for (int32_t i = 0; i < 4; ++i)
        if (width <= Nuv_SpaceWidths[i] && height <= Nuv_SpaceHeights[i])
            return i;
    return 0;
}

void CallHook(Nuv_EventVoidFunc& slot) {
    if (Nuv_EventVoidFunc hook = Nuv_HookRead(slot))
        hook();
}

} // namespace

bool Nuv_ScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth) {
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenCreate"))
        return false;
    if (!title) {
        std::printf("Nuv_ScreenCreate: no title\n");
        return false;
    }
    if (Nuv_PhScreen()) {
        std::printf("ACK! Nuv_Screen already exists!\n");
        std::fflush(stdout);
        Nuv_ExitProcess(1);
    }
    if (Nuv_ScreenSizeRefused(width, height))
        return false;
    auto* s = static_cast<Nuv_ScreenDesc*>(std::calloc(1, sizeof(Nuv_ScreenDesc)));
    if (!s) {
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    s->d_scale = 1;
    s->pitch = s->width = width;
    s->height = height;
    s->depth = depth;
    s->title = strdup(title);
    s->scale = 1;
    s->posy = s->posx = 40;
    s->cursor = 1;
    s->mode = ModeFor(width, height);
    Nuv_PhSetScreen(s);
    if (Nuv_SendRequest(Nuv_RequestCreateScreen, reinterpret_cast<intptr_t>(s->title), width,
                        height, depth) == 0) {
        std::printf("Error createing photon window\n");
        Nuv_PhSetScreen(nullptr);
        std::free(s->title);
        std::free(s);
        return false;
    }
    s->buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height));
    s->region = new (std::nothrow) Nuv_Region();
    s->clipregion = new (std::nothrow) Nuv_Region();
    s->overlay = 0;
    if (!s->buffer || !s->region || !s->clipregion) {
        // Out of memory: the window goes again, with what was allocated.
        Nuv_SendRequest(Nuv_RequestCloseScreen);
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    s->clipregion->AddRect(0, 0, width, height);
    return true;
}

bool Nuv_ScreenShow(bool show) {
    if (show)
        CallHook(Nuv_EventInit);
    return Nuv_SendRequest(show ? Nuv_RequestShow : Nuv_RequestHide) != 0;
}

void Nuv_ScreenClose(void) {
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenClose"))
        return;
    Nuv_ScreenCallCleanup();
    Nuv_SendRequest(Nuv_RequestCloseScreen);
}

void Nuv_ScreenFlip(void) {
    // On the Photon thread the request would be served in place, and the
    // sleep after it would stall every event and request.
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenFlip"))
        return;
    // The record is freed on the Photon thread, which may still hold it.
    Nuv_ScreenQuitStep(Nuv_PhQuitRequested(), Nuv_PhLeaveScreen);
    const int32_t ahead = Nuv_SendRequest(Nuv_RequestFlip);
    if (ahead > 0)
        Nuv_TimeSleepMS(ahead);
}

bool Nuv_ScreenGetBackBuffer(Nuv_BackBufferDesc* desc) {
    // Refused while the game already holds it.
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    return s && !s->locked && Nuv_ScreenTakeBackBuffer(desc);
}

void Nuv_ScreenReleaseBackBuffer(void) {
    if (Nuv_ScreenDesc* s = Nuv_PhScreen())
        s->locked = 0;
}

bool Nuv_ScreenSetBackBuffer(void* buffer, int32_t pitch) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s || !Nuv_ScreenBackBufferFits(s, buffer, pitch))
        return false;
    if (s->buffer != buffer)
        std::free(s->buffer);
    s->buffer = static_cast<uint8_t*>(buffer);
    s->pitch = pitch;
    return true;
}

void Nuv_ScreenSetColorList(const Nuv_ColorEntry* colours, int32_t first, int32_t count,
                            int32_t update) {
    if (!Nuv_PhScreen())
        return;
    Nuv_ScreenFillColorTables(colours, first, count);
    // From a hook Photon gets the palette, without presenting.
    if (update && Nuv_ScreenRefusedInHook("Nuv_ScreenSetColorList"))
        update = 0;
    Nuv_SendRequest(Nuv_RequestSetColorList, update);
}

void Nuv_ScreenGetColorList(Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t n = static_cast<int64_t>(first) + i;
        const uint32_t c = n >= 0 && n < 256 ? s->pal32[n] : 0;
        colours[i] = {int32_t(c >> 16 & 0xff), int32_t(c >> 8 & 0xff), int32_t(c & 0xff)};
    }
}

void Nuv_ScreenSetScale(int32_t scale) {
    Nuv_SendRequest(Nuv_RequestSetScale, scale);
}

int32_t Nuv_ScreenGetScale(void) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    return s ? Nuv_LoadShared(s->scale) : 0;
}

bool Nuv_ScreenSetFullscreen(bool) {
    if (!Nuv_PhScreen())
        return false;
    Nuv_ScreenSetScale(0);
    return true;
}

bool Nuv_ScreenIsFullscreen(void) {
    return Nuv_PhFullScreen();
}

void Nuv_ScreenSetMultithreaded(bool) {}

bool Nuv_ScreenShowCursor(bool show) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return show;
    const int32_t shown = Nuv_SendRequest(Nuv_RequestShowCursor, show);
    Nuv_StoreShared(s->cursor, shown);
    return shown != 0;
}

int32_t Nuv_ScreenSetCursorPos(int32_t x, int32_t y) {
    if (!Nuv_PhScreen()) {
        std::printf("Nuv_ScreenSetCursorPos: Unimplemented\n");
        return -1;
    }
    if (Nuv_IsPhotonThread())
        return Nuv_PhScreenSetCursorPos(x, y);
    std::printf("calling set cursor pos\n");
    const int32_t result = Nuv_SendRequest(Nuv_RequestSetCursorPos, x, y);
    std::printf("returned from set cursor pos\n");
    return result;
}

bool Nuv_ScreenGetPosition(int32_t* x, int32_t* y) {
    if (!Nuv_PhScreen())
        return false;
    const uint32_t position = static_cast<uint32_t>(Nuv_SendRequest(Nuv_RequestGetPosition));
    *x = static_cast<int32_t>(position >> 16);
    *y = static_cast<int32_t>(position & 0xFFFF);
    return true;
}

bool Nuv_ScreenSetPosition(int32_t x, int32_t y) {
    return Nuv_SendRequest(Nuv_RequestSetPosition, x, y) != 0;
}

void Nuv_ScreenSetTitle(const char* title) {
    Nuv_SendRequest(Nuv_RequestSetTitle, title);
}
