// The screen API of the BeOS deliverable: the record, the two backends,
// presentation straight into the frame buffer on the game's thread or on
// "Blitter Thread", and the switch between window and full screen.
//
// Choices of this implementation:
// - A switch between window and full screen holds a token of blitdone, so
//   that the blitter is idle and starts no presentation while the backend
//   (and with it d_buffer and clipregion) is replaced.
// - The immediate presentations of Nuv_ScreenSetScale and
//   Nuv_ScreenSetColorList run between Nuv_ScreenDirectGetBuffer and
//   Nuv_ScreenDirectReleaseBuffer, like every other presentation.
// - Every converted rectangle is also kept inside the picture and the
//   display mode, so that the inclusive reading of the game's rectangles
//   (one pixel wider and higher) or a full-screen game larger than its mode
//   never reads past the back buffer or writes past the frame buffer.
// - Nuv_ScreenClose frees the back buffer with the record, which owns it.
// - When memory, a semaphore or the backend (its input thread among it)
//   cannot be had, Nuv_ScreenCreate prints "Nuv_ScreenCreate: Failed" and
//   returns false with no screen left; the backend is made before the
//   blitter starts, so there is no thread to stop then.
// - bitmaplock guards the back buffer and the region with or without the
//   blitter (see Hold), tablesLock the colour tables; frames that cannot be
//   presented are paced all the same.

#include <Application.h>
#include <Screen.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "BeDisplay.h"
#include "beos/Benaphore.h"
#include "NuvLib/BeOS.h"
#include "NuvLib/Pixmap.h"
#include "core/Hooks.h"
#include "core/Process.h"
#include "display/Backend.h"
#include "display/Present.h"
#include "display/ScreenCommon.h"

// Read in Nuv_ScreenCreate to decide whether the locks and "Blitter Thread" are made. An open
// screen goes by its blitthread field instead, so a change here takes effect with the next screen.
int32_t Nuv_MTBlitter = 1;
// Tells which class the backend pointer has. Window() and FullScreen() cast on its word alone, so
// with a screen open it may change only while the backend is null, as in Nuv_ScreenSetFullscreen.
int32_t Nuv_ScreenFull = 0;
// The identity table: entry n holds n. In 8-bit full screen the display palette holds the game's
// own colours, so pixel values pass unchanged; a window on an 8-bit desktop needs pal8 instead.
uint8_t spal8[256] = {
#define NUV_ROW(n)                                                                                 \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12,      \
        n + 13, n + 14, n + 15
    NUV_ROW(0),   NUV_ROW(16),  NUV_ROW(32),  NUV_ROW(48),  NUV_ROW(64),  NUV_ROW(80),
    NUV_ROW(96),  NUV_ROW(112), NUV_ROW(128), NUV_ROW(144), NUV_ROW(160), NUV_ROW(176),
    NUV_ROW(192), NUV_ROW(208), NUV_ROW(224), NUV_ROW(240),
#undef NUV_ROW
};

namespace {

// system_time() counts microseconds and the pacer works in milliseconds, so 1500000 becomes 1500.
int32_t Now() {
    return int32_t(system_time() / 1000);
}

int32_t Sleep(int32_t ms) {
    // Widened before the multiplication, so that a long wait does not overflow 32 bits.
    snooze(bigtime_t(ms) * 1000);
    return 0;
}

bool Full() {
    return __atomic_load_n(&Nuv_ScreenFull, __ATOMIC_ACQUIRE) != 0;
}

// Doubles as a mode test: it gives null in full screen, and also while a window is being replaced.
// The static_cast from void* checks nothing itself.
Nuv_BeWindow* Window(Nuv_ScreenDesc* s) {
    return Full() ? nullptr : static_cast<Nuv_BeWindow*>(s->backend);
}

Nuv_BeScreen* FullScreen(Nuv_ScreenDesc* s) {
    return Full() ? static_cast<Nuv_BeScreen*>(s->backend) : nullptr;
}

// Any width other than 800 and 1024 falls back to the 640x480 mode, and the height plays no part:
// a 320x200 picture at depth 8 gets B_8_BIT_640x480.
uint32 SpaceFor(int32_t width, int32_t depth) {
    if (depth == 8)
        return width == 800 ? B_8_BIT_800x600 : width == 1024 ? B_8_BIT_1024x768 : B_8_BIT_640x480;
    return width == 800 ? B_16_BIT_800x600 : width == 1024 ? B_16_BIT_1024x768 : B_16_BIT_640x480;
}

// The backend Nuv_ScreenFull asks for, or null when it (its lock, region
// or view, or the view's input thread) could not be made.
void* CreateBackend(Nuv_ScreenDesc* s) {
    if (Full()) {
        Nuv_StoreShared(s->d_scale, Nuv_BeFullScale(s->width, s->height));
        status_t status;
        auto* screen = new (std::nothrow) Nuv_BeScreen(s->title, uint32(s->mode), s, &status);
        if (screen && (status != B_OK || !screen->Ready())) {
            Nuv_BeCloseWindow(screen, true);
            screen = nullptr;
        }
        return screen;
    }
    Nuv_StoreShared(s->d_scale, Nuv_LoadShared(s->scale));
    auto* window = new (std::nothrow) Nuv_BeWindow(s->title, s);
    if (window && !window->Ready()) {
        Nuv_BeCloseWindow(window, false);
        window = nullptr;
    }
    return window;
}

void CloseBackend(Nuv_ScreenDesc* s, bool hide) {
    if (!s->backend)
        return;
    // Full() still has to describe the old backend here, because it picks the cast. Callers
    // therefore change Nuv_ScreenFull after this call, not before.
    if (Full())
        Nuv_BeCloseWindow(static_cast<Nuv_BeScreen*>(s->backend), hide);
    else
        Nuv_BeCloseWindow(static_cast<Nuv_BeWindow*>(s->backend), false);
    s->backend = nullptr;
}

void CallInit() {
    // The hook is read once, so that the test and the call use the same pointer.
    if (Nuv_EventVoidFunc init = Nuv_HookRead(Nuv_EventInit))
        init();
}

// A pending keypad Enter switch, taken once, on the game's thread: a hook's
// thread cannot replace the backend that runs it.
void TakeToggle() {
    if (!Nuv_InHookThread() && __atomic_exchange_n(&togglefullscreen, 0, __ATOMIC_ACQ_REL))
        Nuv_ScreenSetFullscreen(!Full());
}

// bitmaplock guards the back buffer and the region, with the blitter or
// without: the game holds it between taking and releasing the back buffer
// (and then `locked` is set), the library on its own behalf (a
// presentation, a new buffer) without setting `locked`, so that a call of
// the game's can tell its own hold from the scale key's on "MouseThread".

// Takes bitmaplock for the library. With stop, the wait gives up (false)
// once *stop is cleared: the scale key's wait on "MouseThread" must end
// when its view goes while the game holds the back buffer and waits for
// that thread.
bool Hold(Nuv_ScreenDesc* s, const int32_t* stop = nullptr) {
    if (!stop)
        return s->bitmaplock->Lock();
    while (!s->bitmaplock->LockWithin(15000))
        if (!__atomic_load_n(stop, __ATOMIC_ACQUIRE))
            return false;
    return true;
}

// Whether the game holds the back buffer; then the library works under
// its hold instead of taking bitmaplock.
bool GameHolds(Nuv_ScreenDesc* s) {
    return Nuv_LoadShared(s->locked) != 0;
}

// Presents the whole back buffer at once, without pacing, with the display
// buffer held; the caller holds bitmaplock.
void PresentWholeHeld(Nuv_ScreenDesc* s) {
    s->region->AddRect(0, 0, s->width, s->height);
    if (Nuv_ScreenDirectGetBuffer()) {
        Nuv_ScreenDirectBlit(0);
        Nuv_ScreenDirectReleaseBuffer();
    }
}

// Presents and paces one frame; the caller holds bitmaplock. A frame that
// cannot be presented (a window on another workspace, hidden or closing)
// is paced all the same, so that the game keeps to its frame cap while
// the player is away.
int32_t PresentPaced() {
    if (Nuv_ScreenDirectGetBuffer()) {
        const int32_t ahead = Nuv_ScreenDirectBlit(1);
        Nuv_ScreenDirectReleaseBuffer();
        return ahead;
    }
    Nuv_FramePacer& pacer = Nuv_ScreenPacer();
    pacer.Start();
    return pacer.EndFrame();
}

// The colour tables are the conversions' input: tablesLock is held while
// they change and while a frame is converted, so that no frame mixes old
// and new colours, whichever thread (the game's, a hook's) sets them and
// whoever holds the back buffer meanwhile. Nothing else is taken under it.
BLocker& tablesLock = *new BLocker("colour tables");

// pal8 for colours first to first + count - 1, from the system palette
// (asked before the tables are locked).
void SetPal8(Nuv_ScreenDesc* s, const Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    uint8 index[256];
    BScreen screen;
    for (int32_t i = 0; i < count; ++i) {
        if (first + i < 0 || first + i > 255)
            continue;
        const Nuv_ColorEntry& c = colours[i];
        index[first + i] = screen.IndexForColor(uint8(Nuv_ColorComponent(c.red)),
                                                uint8(Nuv_ColorComponent(c.green)),
                                                uint8(Nuv_ColorComponent(c.blue)), 255);
    }
    tablesLock.Lock();
    for (int32_t i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256)
            s->pal8[first + i] = index[first + i];
    tablesLock.Unlock();
}

// The system or hardware palette for colours first to first + count - 1,
// and the tables; what Nuv_ScreenSetColorList does before presenting.
void LoadColors(const Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    SetPal8(s, colours, first, count);
    Nuv_BeScreen* screen = FullScreen(s);
    rgb_color list[256];
    tablesLock.Lock();
    Nuv_ScreenFillColorTables(colours, first, count);
    // The mode gets the tables' colours, clamped as they are.
    for (int32_t i = 0; screen && i < 256; ++i)
        list[i] = {uint8(s->pal32[i] >> 16), uint8(s->pal32[i] >> 8), uint8(s->pal32[i]), 255};
    tablesLock.Unlock();
    if (!screen)
        return;
    screen->SetColorList(list, 0, 255);
}

// The rectangle is in display pixels, already scaled and clipped, with inclusive edges: left 0 and
// right 639 make a width of 640. Nothing is clipped here, so the caller must do it.
void Convert(Nuv_ScreenDesc* s, int32_t scale, const Nuv_RectStruct& r) {
    const int32_t x = r.left, y = r.top, w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    const int32_t pitch = s->d_pitch;
    const bool one = scale == 1;
    switch (s->d_depth) {
    case 8: {
        auto* dst = static_cast<uint8_t*>(s->d_buffer);
        // Doubling here needs just pal8, since Nuv_ScreenDirectBlit sends scaled 8-bit full screen
        // to ConvertCentred.
        if (one)
            Nuv_PixmapConvertRect8to8(s->buffer, s->pitch, dst, pitch, x, y, w, h,
                                      Full() ? spal8 : s->pal8);
        else
            Nuv_PixmapConvertRect8to8x2(s->buffer, s->pitch, dst, pitch, x, y, w, h, s->pal8);
        break;
    }
    case 15:
    case 16: {
        auto* dst = static_cast<uint16_t*>(s->d_buffer);
        // Both depths write 16-bit pixels and differ in the table alone. The pitch is kept in
        // bytes while the converter steps in pixels, hence the halving: 1280 bytes are 640 pixels.
        // The 32-bit case divides by 4 for the same reason.
        const uint16_t* table = s->d_depth == 15 ? s->pal15 : s->pal16;
        (one ? Nuv_PixmapConvertRect8to16 : Nuv_PixmapConvertRect8to16x2)(
            s->buffer, s->pitch, dst, pitch / 2, x, y, w, h, table);
        break;
    }
    case 32:
        (one ? Nuv_PixmapConvertRect8to32 : Nuv_PixmapConvertRect8to32x2)(
            s->buffer, s->pitch, static_cast<uint32_t*>(s->d_buffer), pitch / 4, x, y, w, h,
            s->pal32);
        break;
    default:
        break;
    }
}

// The whole picture at twice its size, centred in the 8-bit mode.
void ConvertCentred(Nuv_ScreenDesc* s, int32_t scale) {
    const Nuv_PicturePlace place = Nuv_BePicturePlace(s);
    auto* dst =
        static_cast<uint8_t*>(s->d_buffer) + place.left + size_t(place.top) * size_t(s->d_pitch);
    Nuv_PixmapConvertRect8to8x2(s->buffer, s->pitch, dst, s->d_pitch, 0, 0, s->width * scale,
                                s->height * scale, spal8);
}

int32_t BlitterThread(void* arg);

} // namespace

Nuv_PicturePlace Nuv_BePicturePlace(const Nuv_ScreenDesc* s) {
    const int32_t scale = Nuv_LoadShared(s->d_scale);
    Nuv_PicturePlace place = {0, 0, scale, s->width, s->height};
    if (Full() && scale != 1) {
        place.left = std::max(0, (Nuv_LoadShared(s->d_width) - scale * s->width) / 2);
        place.top = std::max(0, (Nuv_LoadShared(s->d_height) - scale * s->height) / 2);
    }
    return place;
}

Nuv_FramePacer& Nuv_ScreenPacer() {
    // Made on the first call and kept until the process ends, so the pacing state outlives a
    // closed screen. The game's thread and "Blitter Thread" share it.
    static Nuv_FramePacer pacer({Now, Sleep});
    return pacer;
}

int32_t Nuv_ScreenDirectBlit(int32_t pace) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    Nuv_FramePacer& pacer = Nuv_ScreenPacer();
    pacer.Start();
    if (!s)
        return 0;
    Nuv_ScreenTakeHookRects(s->region);
    if (!pacer.SkipPending()) {
        // The mode came back cleared (from another workspace, say): all of
        // the picture is presented again.
        if (Nuv_BeScreen* screen = FullScreen(s); screen && screen->TakeCleared())
            s->region->AddRect(0, 0, s->width, s->height);
        const int32_t scale = Nuv_LoadShared(s->d_scale);
        if (scale != 1 && s->d_depth == 8 && Full()) {
            if (s->d_buffer)
                ConvertCentred(s, scale);
        } else if (s->d_buffer && s->clipregion) {
            s->region->Scale(scale);
            s->region->AndRegion(s->clipregion);
            // Inside the picture and the display mode.
            Nuv_Region bounds;
            bounds.AddRect(0, 0, std::min(s->width * scale, Nuv_LoadShared(s->d_width)) - 1,
                           std::min(s->height * scale, Nuv_LoadShared(s->d_height)) - 1);
            s->region->AndRegion(&bounds);
            tablesLock.Lock();
            for (int32_t i = 0; i < s->region->CountRects(); ++i)
                if (const Nuv_RectStruct* r = s->region->RectAt(i))
                    Convert(s, scale, *r);
            tablesLock.Unlock();
        }
        s->region->MakeEmpty();
    }
    if (pace == 0)
        return 0;
    return pacer.EndFrame();
}

namespace {

// Frees the record and what it owns besides the backend and the blitter.
void FreeRecord(Nuv_ScreenDesc* s) {
    // The record owns its back buffer: leaving it would leak one per screen.
    std::free(s->buffer);
    delete s->region;
    std::free(s->title);
    delete s->bitmaplock;
    delete s->startblit;
    delete s->blitdone;
    std::free(s);
}

} // namespace

bool Nuv_ScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth) {
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenCreate"))
        return false;
    if (!title) {
        std::printf("Nuv_ScreenCreate: no title\n");
        return false;
    }
    std::printf("Create %d x %d x %d\n", width, height, depth);
    if (Nuv_ScreenSizeRefused(width, height))
        return false;
    if (depth != 8 && depth != 16)
        Nuv_Debugger("ACK!  depth!=8!");
    if (Nuv_Screen)
        Nuv_ScreenClose();
    const uint32 space = SpaceFor(width, depth);
    auto* s = static_cast<Nuv_ScreenDesc*>(std::calloc(1, sizeof(Nuv_ScreenDesc)));
    if (s) {
        s->width = width;
        s->height = height;
        s->depth = depth;
        s->pitch = (depth + 1) / 8 * width;
        s->buffer = static_cast<uint8_t*>(std::malloc(size_t(height) * size_t(s->pitch)));
        s->mode = int32_t(space);
        s->scale = 1;
        s->title = strdup(title);
        s->region = new (std::nothrow) Nuv_Region();
        s->bitmaplock = new (std::nothrow) Nuv_Benaphore("Bitmap sem");
        if (Nuv_MTBlitter) {
            s->startblit = new (std::nothrow) Nuv_Benaphore("Start Blit sem");
            s->blitdone = new (std::nothrow) Nuv_Benaphore("Blit Done Sem");
        }
    }
    // A benaphore without its semaphore would let everybody in at once.
    const auto made = [](const Nuv_Benaphore* b) { return b && b->Valid(); };
    if (!s || !s->buffer || !s->title || !s->region || !made(s->bitmaplock) ||
        (Nuv_MTBlitter && (!made(s->startblit) || !made(s->blitdone)))) {
        if (s)
            FreeRecord(s);
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    s->bitmaplock->Release();
    Nuv_Screen = s;
    s->backend = CreateBackend(s);
    if (!s->backend) {
        Nuv_Screen = nullptr;
        FreeRecord(s);
        std::printf("Nuv_ScreenCreate: Failed\n");
        return false;
    }
    // Without the blitter (its thread could not start) frames are
    // presented on the game's thread.
    if (Nuv_MTBlitter) {
        s->blitrunning = 1;
        s->blitthread = Nuv_ThreadSpawn(BlitterThread, "Blitter Thread", s);
    }
    return true;
}

bool Nuv_ScreenShow(bool show) {
    // The init hook runs before the test for a screen, so it is called even when this function
    // then returns false.
    if (show)
        CallInit();
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !s->backend)
        return false;
    if (Nuv_BeScreen* screen = FullScreen(s)) {
        if (show) {
            screen->Show();
            // A full flip, so a pending quit or mode switch is handled here too, and the back
            // buffer must not be held by the caller.
            Nuv_ScreenFlip();
        } else {
            screen->Hide();
        }
    } else if (show) {
        Window(s)->Show();
    } else {
        Window(s)->Hide();
    }
    return true;
}

void Nuv_ScreenClose(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || Nuv_ScreenRefusedInHook("Nuv_ScreenClose"))
        return;
    if (s->blitthread) {
        s->blitdone->Lock();
        __atomic_store_n(&s->blitrunning, 0, __ATOMIC_RELEASE);
        s->startblit->Release();
        Nuv_ThreadWait(s->blitthread);
    }
    Nuv_ScreenCallCleanup();
    CloseBackend(s, true);
    Nuv_ScreenTakeHookRects(nullptr);
    FreeRecord(s);
    Nuv_Screen = nullptr;
}

void Nuv_ScreenFlip(void) {
    if (!Nuv_Screen || Nuv_ScreenRefusedInHook("Nuv_ScreenFlip"))
        return;
    Nuv_ScreenQuitStep(__atomic_load_n(&quiting, __ATOMIC_ACQUIRE) != 0);
    TakeToggle();
    // The quit hook may have closed the screen.
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return;
    if (s->blitthread) {
        s->bitmaplock->Lock();
        s->blitdone->Lock();
        s->startblit->Release();
        return;
    }
    const bool held = GameHolds(s);
    if (!held && !Hold(s))
        return;
    const int32_t ahead = PresentPaced();
    if (!held)
        s->bitmaplock->Release();
    if (ahead > 0)
        snooze(bigtime_t(ahead) * 1000);
}

namespace {

int32_t BlitterThread(void*) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return -1;
    s->blitdone->Release();
    while (__atomic_load_n(&s->blitrunning, __ATOMIC_ACQUIRE)) {
        s->startblit->Lock();
        if (!__atomic_load_n(&s->blitrunning, __ATOMIC_ACQUIRE))
            break;
        const int32_t ahead = PresentPaced();
        s->bitmaplock->Release();
        if (ahead > 0)
            snooze(bigtime_t(ahead) * 1000);
        s->blitdone->Release();
    }
    return 0;
}

} // namespace

bool Nuv_ScreenGetBackBuffer(Nuv_BackBufferDesc* desc) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !Hold(s))
        return false;
    Nuv_StoreShared(s->locked, 1);
    Nuv_ScreenDescribeBackBuffer(s, desc);
    return true;
}

// Only the game's own hold is given back: a second release would let a
// presentation in beside the next holder.
void Nuv_ScreenReleaseBackBuffer(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (s && __atomic_exchange_n(&s->locked, 0, __ATOMIC_ACQ_REL))
        s->bitmaplock->Release();
}

// With a window, true means that its locker is held until Nuv_ScreenDirectReleaseBuffer, and false
// means that nothing is held and no release may follow.
bool Nuv_ScreenDirectGetBuffer(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !s->backend)
        return false;
    if (Nuv_BeScreen* screen = FullScreen(s))
        return screen->Acquire();
    return Window(s)->Acquire();
}

void Nuv_ScreenDirectReleaseBuffer(void) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !s->backend)
        return;
    if (Nuv_BeScreen* screen = FullScreen(s))
        screen->Release();
    else
        Window(s)->Release();
}

bool Nuv_ScreenSetFullscreen(bool on) {
    if (int32_t(on) == Full())
        return on;
    // The switch replaces the backend, and with it the hook's thread.
    if (Nuv_ScreenRefusedInHook("Nuv_ScreenSetFullscreen"))
        return false;
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s) {
        __atomic_store_n(&Nuv_ScreenFull, int32_t(on), __ATOMIC_RELEASE);
        return on;
    }
    // The blitter stays idle while the backend is replaced.
    if (s->blitthread)
        s->blitdone->Lock();
    Nuv_ScreenCallCleanup();
    CloseBackend(s, false);
    __atomic_store_n(&Nuv_ScreenFull, int32_t(on), __ATOMIC_RELEASE);
    s->backend = CreateBackend(s);
    if (!s->backend) {
        // The game stays where it was, with its input.
        std::printf("Nuv_ScreenSetFullscreen: Failed\n");
        __atomic_store_n(&Nuv_ScreenFull, int32_t(!on), __ATOMIC_RELEASE);
        s->backend = CreateBackend(s);
    }
    if (Nuv_BeScreen* screen = FullScreen(s)) {
        screen->Show();
        LoadColors(nullptr, 0, 0);
    } else if (Nuv_BeWindow* window = Window(s)) {
        window->Show();
    }
    if (s->blitthread)
        s->blitdone->Release();
    CallInit();
    if (Nuv_EventRedrawFunc redraw = Nuv_HookRead(Nuv_EventRedraw)) {
        Nuv_RectStruct whole = {0, 0, s->width, s->height};
        redraw(&whole);
    }
    return Full();
}

bool Nuv_ScreenIsFullscreen(void) {
    return Full();
}

void Nuv_ScreenSetMultithreaded(bool on) {
    Nuv_MTBlitter = on;
}

void Nuv_ScreenSetScale(int32_t scale) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return;
    // Ignored, as on the other deliverables: only these fit the window.
    if (scale != 1 && scale != 2)
        return;
    if (scale == Nuv_LoadShared(s->scale))
        return;
    Nuv_StoreShared(s->scale, scale);
    if (Full()) {
        Nuv_StoreShared(s->d_scale, Nuv_BeFullScale(s->width, s->height));
        return;
    }
    Nuv_StoreShared(s->d_scale, scale);
    Nuv_BeWindow* window = Window(s);
    if (window && window->Lock()) {
        window->ResizeTo(float(s->width * scale - 1), float(s->height * scale - 1));
        Nuv_StoreShared(s->d_width, s->width * scale);
        Nuv_StoreShared(s->d_height, s->height * scale);
        window->Unlock();
    }
    const int32_t* stop = Nuv_BeInputStop();
    if (!stop && Nuv_InHookThread()) {
        // A redraw hook, on the window's thread: the game may hold the back
        // buffer while it waits for that thread (closing the window, say),
        // so there is no waiting here. The picture is presented now if the
        // back buffer is free, otherwise at the game's next flip.
        if (!s->bitmaplock->LockWithin(0)) {
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            return;
        }
    } else if (!Hold(s, stop)) {
        return;
    }
    PresentWholeHeld(s);
    s->bitmaplock->Release();
}

int32_t Nuv_ScreenGetScale(void) {
    return Nuv_Screen ? Nuv_LoadShared(Nuv_Screen->scale) : 0;
}

void Nuv_ScreenSetColorList(const Nuv_ColorEntry* colours, int32_t first, int32_t count,
                            int32_t update) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return;
    TakeToggle();
    LoadColors(colours, first, count);
    if (Full() || !update || Nuv_ScreenRefusedInHook("Nuv_ScreenSetColorList"))
        return;
    // Only the game's thread gets here: its own hold of the back buffer is
    // one it cannot give up meanwhile.
    if (GameHolds(s)) {
        Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        return;
    }
    if (!Hold(s))
        return;
    PresentWholeHeld(s);
    s->bitmaplock->Release();
}

void Nuv_ScreenGetColorList(Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return;
    tablesLock.Lock();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = s->pal32[(first + i) & 0xff];
        colours[i] = {int32_t(c >> 16 & 0xff), int32_t(c >> 8 & 0xff), int32_t(c & 0xff)};
    }
    tablesLock.Unlock();
}

void Nuv_ScreenDirectSetPalette8(const Nuv_ColorEntry* colours, int32_t first, int32_t count) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (s)
        SetPal8(s, colours, first, count);
}

void Nuv_ScreenClear(int32_t value) {
    std::printf("clear\n");
    Nuv_BackBufferDesc desc;
    // Holding the back buffer keeps the blitter from copying a half-cleared picture.
    if (!Nuv_ScreenGetBackBuffer(&desc))
        return;
    Nuv_PixmapFillRect8(desc.buffer, desc.width, 0, 0, desc.width, desc.height, value);
    Nuv_ScreenReleaseBackBuffer();
}

void Nuv_ScreenSetTitle(const char* title) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s)
        return;
    // Copied before the old title is freed, so that running out of memory leaves the old one in
    // place. The record keeps the title because CreateBackend passes it to the next window or full
    // screen.
    char* copy = strdup(title ? title : "");
    if (!copy)
        return;
    std::free(s->title);
    s->title = copy;
    Nuv_BeWindow* window = Window(s);
    if (window && window->Lock()) {
        window->SetTitle(copy);
        window->Unlock();
    }
}

bool Nuv_ScreenShowCursor(bool show) {
    // Changes no pointer at once: the view and the window look at this flag at their next mouse or
    // activation event.
    __atomic_store_n(&Nuv_ShowCursor, show, __ATOMIC_RELAXED);
    return show;
}

int32_t Nuv_ScreenSetCursorPos(int32_t x, int32_t y) {
    if (!Full() && be_app) {
        BWindow* window = be_app->WindowAt(0);
        if (window && window->Lock()) {
            const BRect frame = window->Frame();
            // Turns a position in the window into one on the screen: x 100 in a window whose left
            // edge is at 20 becomes 120. Full screen needs no shift.
            x += int32_t(frame.left);
            y += int32_t(frame.top);
            window->Unlock();
        }
    }
    return set_mouse_position(x, y);
}

bool Nuv_ScreenGetPosition(int32_t* x, int32_t* y) {
    if (Full()) {
        *x = 0;
        *y = 0;
        return true;
    }
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !s->backend)
        return false;
    Window(s)->GetPosition(x, y);
    return true;
}

bool Nuv_ScreenSetPosition(int32_t x, int32_t y) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (Full()) {
        // Full screen has no position to change, so the values are just noted in the record.
        if (s) {
            s->posx = x;
            s->posy = y;
        }
        return true;
    }
    if (!s || !s->backend)
        return false;
    s->posx = x;
    s->posy = y;
    Window(s)->SetPosition(x, y);
    return true;
}
