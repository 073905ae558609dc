// Presentation on the Photon thread: the flip with its pacing, the colour
// list, scale and full screen, and the video overlay.

#include <Pt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "NuvLib/Core.h"
#include "NuvLib/Pixmap.h"
#include "core/Process.h"
#include "display/Present.h"
#include "display/ScreenCommon.h"
#include "qnx/PhScreen.h"
#include "qnx/Requests.h"

namespace {

int32_t activatetime = 0;
bool activatenext = false;

long WindowRid() {
    return PtWidgetRid(Nuv_PhWindow());
}

// Palette indices as they are, for drawing the plain path at scale 2.
struct Identity {
    uint8_t table[256];
    Identity() {
        for (int i = 0; i < 256; ++i)
            table[i] = uint8_t(i);
    }
};

void Draw(Nuv_ScreenDesc* s, const Nuv_RectStruct& r) {
    const int32_t x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (s->overlay) {
        // At one times scale: the scaler stretches the surface.
        Nuv_PixmapConvertRect8to16(s->buffer, s->pitch, static_cast<uint16_t*>(s->d_buffer),
                                   s->d_pitch / 2, x, y, w, h, s->pal16);
        return;
    }
    if (s->d_scale == 1) {
        const PhPoint_t pos = {short(x), short(y)};
        const PhDim_t size = {uint16_t(w), uint16_t(h)};
        PgDrawImagemx(s->buffer + s->pitch * y + x, Pg_IMAGE_PALETTE_BYTE, &pos, &size, s->pitch,
                      0);
        return;
    }
    // Scale 2 without the overlay: the picture doubled into d_buffer (the
    // routine takes the doubled rectangle), drawn from there.
    static const Identity identity;
    auto* doubled = static_cast<uint8_t*>(s->d_buffer);
    Nuv_PixmapConvertRect8to8x2(s->buffer, s->pitch, doubled, s->d_pitch, 2 * x, 2 * y, 2 * w,
                                2 * h, identity.table);
    const PhPoint_t pos = {short(2 * x), short(2 * y)};
    const PhDim_t size = {uint16_t(2 * w), uint16_t(2 * h)};
    PgDrawImagemx(doubled + s->d_pitch * 2 * y + 2 * x, Pg_IMAGE_PALETTE_BYTE, &pos, &size,
                  s->d_pitch, 0);
}

// Presents the modified rectangles unless a skip is pending; with pace, also
// paces the frame and returns the milliseconds ahead of the schedule.
int32_t Present(int32_t pace) {
    Nuv_FramePacer& pacer = Nuv_ScreenPacer();
    pacer.Start();
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return 0;
    Nuv_ScreenTakeHookRects(s->region);
    if (!pacer.SkipPending()) {
        PgSetRegion(WindowRid());
        if (s->region->CountRects() > 0) {
            PhRect_t extent = {{0, 0},
                               {short(s->width * s->d_scale), short(s->height * s->d_scale)}};
            if (!PtWidgetVisibleExtent(Nuv_PhWindow(), &extent))
                std::printf("no rect visible\n");
            s->region->AndRegion(s->clipregion);
            for (int32_t i = 0; i < s->region->CountRects(); ++i) {
                const Nuv_RectStruct& r = *s->region->RectAt(i);
                if (r.left < r.right && r.top < r.bottom)
                    Draw(s, r);
            }
            if (!s->overlay)
                PgFlush();
            s->region->MakeEmpty();
        }
    }
    return pace ? pacer.EndFrame() : 0;
}

void MarkAll(Nuv_ScreenDesc* s) {
    s->region->AddRect(0, 0, s->width, s->height);
}

} // namespace

// The QNX pacer runs on the Photon thread, on the library's millisecond clock.
Nuv_FramePacer& Nuv_ScreenPacer() {
    static Nuv_FramePacer pacer({Nuv_TimeValueMS, Nuv_TimeSleepMS});
    return pacer;
}

void Nuv_PhScheduleActivation() {
    activatetime = Nuv_TimeValueMS();
    activatenext = true;
}

void Nuv_PhSetPalette() {
    if (Nuv_ScreenDesc* s = Nuv_PhScreen())
        PgSetPalette(s->pal32, 0, 0, 256, 0, 0);
}

int32_t Nuv_PhScreenFlip() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return 0;
    if (activatenext && Nuv_TimeValueMS() - activatetime > 100) {
        PtWindowToFront(Nuv_PhWindow());
        Nuv_PhSetPalette();
        MarkAll(s);
        activatenext = false;
    }
    if (s->locked)
        return 0;
    s->locked = 1;
    const int32_t ahead = Present(1);
    s->locked = 0;
    return ahead;
}

int32_t Nuv_PhScreenSetColorList(int32_t update) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return 0;
    PgSetRegion(WindowRid());
    Nuv_PhSetPalette();
    if (!update)
        return 0;
    MarkAll(s);
    if (!s->locked) {
        s->locked = 1;
        Present(0);
        s->locked = 0;
    }
    return 0;
}

PhPoint_t Nuv_PhPictureOffset(const Nuv_ScreenDesc* s) {
    if (!Nuv_PhFullScreen())
        return {0, 0};
    const PhRect_t r = Nuv_PhVisibleDesktop();
    const int32_t width = s->width * s->d_scale, height = s->height * s->d_scale;
    return {short((r.lr.x - r.ul.x + 1 - width) / 2), short((r.lr.y - r.ul.y + 1 - height) / 2)};
}

void Nuv_PhFillWindow() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s || !s->overlay)
        return;
    PgSetRegion(WindowRid());
    const int32_t width = s->width * s->d_scale, height = s->height * s->d_scale;
    if (Nuv_PhFullScreen()) {
        const PhRect_t r = Nuv_PhVisibleDesktop();
        PgSetFillColor(0);
        PgDrawIRect(0, 0, r.lr.x - r.ul.x + 1, r.lr.y - r.ul.y + 1, Pg_DRAW_FILL);
        const PhPoint_t at = Nuv_PhPictureOffset(s);
        PgSetFillColor(s->chroma);
        PgDrawIRect(at.x, at.y, at.x + width - 1, at.y + height - 1, Pg_DRAW_FILL);
    } else {
        PgSetFillColor(s->chroma);
        PgDrawIRect(0, 0, width, height, Pg_DRAW_FILL);
    }
}

bool Nuv_PhOverlaySetUp() {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return false;
    const int32_t width = s->width * s->d_scale, height = s->height * s->d_scale;
    short wx = 0, wy = 0;
    PtGetAbsPosition(Nuv_PhWindow(), &wx, &wy);
    if (!s->channel) {
        s->channel = PgCreateVideoChannel(Pg_VIDEO_CHANNEL_SCALER, 0);
        if (!s->channel) {
            std::printf("Couldn't create channel, numnuts\n");
            return false;
        }
    }
    PgScalerCaps_t caps = {};
    caps.size = sizeof caps;
    bool found = false;
    for (int i = 0; !found && PgGetScalerCapabilities(s->channel, i, &caps) == 0; ++i)
        found = caps.format == Pg_VIDEO_FORMAT_RGB565;
    if (!found) {
        std::printf("COuldn't find RGB565\n");
        return false;
    }
    s->d_depth = 16;
    PgScalerProps_t& props = Nuv_PhScalerProps(s);
    props.size = sizeof props;
    props.format = Pg_VIDEO_FORMAT_RGB565;
    // In full screen the window is the visible desktop.
    const PhRect_t r = Nuv_PhVisibleDesktop();
    const PhPoint_t at = Nuv_PhPictureOffset(s);
    int32_t left = at.x, top = at.y;
    if (!Nuv_PhFullScreen()) {
        left = wx - r.ul.x;
        top = wy - r.ul.y;
    }
    props.viewport = {{short(left), short(top)},
                      {short(left + width - 1), short(top + height - 1)}};
    props.src_dim = {uint16_t(s->width), uint16_t(s->height)};
    if (s->chromakey) {
        // 0x710: shown, keyed to color_key, scaled without filtering.
        props.flags = Pg_SCALER_PROP_CHROMA_ENABLE | Pg_SCALER_PROP_CHROMA_SPECIFY_KEY_MASK |
                      Pg_SCALER_PROP_DISABLE_FILTERING | Pg_SCALER_PROP_SCALER_ENABLE;
        props.color_key = s->chroma;
        props.color_key_mask = 0xFFFFFF;
    } else {
        // Not shown while the window lacks the focus.
        props.flags &= ~(Pg_SCALER_PROP_CHROMA_ENABLE | Pg_SCALER_PROP_SCALER_ENABLE);
    }
    const int result = PgConfigScalerChannel(s->channel, &props);
    if (result == -1) {
        std::fprintf(stderr, "Configure channel failed\n");
        std::fflush(nullptr);
        Nuv_ExitProcess(1);
    }
    if (result == 0 || result == 1) {
        void* surface = PdGetOffscreenContextPtr(s->channel->yplane1);
        if (!surface) {
            // Nothing to convert into: a failed overlay.
            std::printf("Couldn't get the overlay surface\n");
            if (s->overlay)
                Nuv_PhUsePlainPath(s);
            return false;
        }
        Nuv_StoreShared(s->d_width, s->width);
        Nuv_StoreShared(s->d_height, s->height);
        Nuv_StoreShared(s->d_pitch, s->channel->yplane1->pitch);
        s->d_buffer = surface;
    }
    if (Nuv_PhFullScreen() && s->d_buffer)
        std::memset(s->d_buffer, 0, size_t(s->channel->yplane1->dim.h) * s->d_pitch);
    return true;
}

bool Nuv_PhSizePlainBuffer(Nuv_ScreenDesc* s, int32_t scale) {
    const int32_t width = s->width * scale, height = s->height * scale;
    void* buffer = std::malloc(static_cast<size_t>(width) * height);
    if (!buffer) {
        std::printf("No memory for the picture at scale %d\n", scale);
        return false;
    }
    std::free(s->d_buffer);
    s->d_buffer = buffer;
    Nuv_StoreShared(s->d_pitch, width);
    Nuv_StoreShared(s->d_width, width);
    Nuv_StoreShared(s->d_height, height);
    return true;
}

void Nuv_PhUsePlainPath(Nuv_ScreenDesc* s) {
    if (s->overlay) {
        // The surface was the channel's.
        s->overlay = 0;
        s->d_buffer = nullptr;
    }
    const bool wasFull = Nuv_PhFullScreen();
    if (wasFull) {
        __atomic_store_n(&Nuv_ScreenFull, 0, __ATOMIC_RELAXED);
        Nuv_PhSetResource(Pt_ARG_WINDOW_RENDER_FLAGS, -1, 0x22B0);
        if (Nuv_LoadShared(s->cursor))
            Nuv_PhScreenShowCursor(1);
    }
    s->d_depth = 8;
    // Scale 1 draws from the back buffer itself: it needs no display buffer.
    int32_t scale = std::min(Nuv_LoadShared(s->scale), 2);
    if (!Nuv_PhSizePlainBuffer(s, scale) && scale != 1) {
        scale = 1;
        Nuv_PhSizePlainBuffer(s, scale);
    }
    Nuv_StoreShared(s->scale, scale);
    if (wasFull || scale != Nuv_LoadShared(s->d_scale)) {
        Nuv_StoreShared(s->d_scale, scale);
        Nuv_PhSetDim(s->width * scale, s->height * scale);
        Nuv_PhCentreWindow();
    }
    MarkAll(s);
}

void Nuv_PhApplyScale(int32_t scale) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return;
    if (!s->overlay && scale > 2)
        scale = 2;
    if (scale == s->d_scale)
        return;
    const PhRect_t r = Nuv_PhVisibleDesktop();
    const int32_t vx = r.lr.x, vy = r.lr.y;
    // At least 1, on a desktop smaller than the screen too; without the
    // overlay no more than the plain path draws.
    int32_t fit = std::max(1, std::min((vx + 1) / s->width, (vy + 1) / s->height));
    if (!s->overlay)
        fit = std::min(fit, 2);
    // The plain path draws through a display buffer of the new size; without
    // one the old scale stays.
    if (!s->overlay && !Nuv_PhSizePlainBuffer(s, scale == 0 ? fit : scale))
        return;
    if (scale == 0) {
        Nuv_StoreShared(s->d_scale, fit);
        s->posx = (vx - (fit * s->width - 1)) / 2;
        s->posy = (vy - (fit * s->height - 1)) / 2;
        if (!Nuv_PhFullScreen())
            Nuv_PhSetPos(s->posx, s->posy);
    } else {
        Nuv_StoreShared(s->scale, scale);
        Nuv_StoreShared(s->d_scale, scale);
        Nuv_PhCentreWindow();
    }
    const int32_t width = s->width * s->d_scale, height = s->height * s->d_scale;
    if (s->overlay) {
        if (Nuv_PhFullScreen()) {
            Nuv_PhSetDim(r.lr.x - r.ul.x + 1, r.lr.y - r.ul.y + 1);
            Nuv_PhSetPos(r.ul.x, r.ul.y);
        } else {
            Nuv_PhSetDim(width, height);
        }
        Nuv_PhOverlaySetUp();
        PgSetRegion(WindowRid());
    } else {
        Nuv_PhSetDim(width, height);
    }
    Nuv_PhScheduleActivation();
    Nuv_PhFillWindow();
}

int32_t Nuv_PhScreenSetScale(int32_t scale) {
    // A scale below 0, or one the desktop cannot hold, would ask Photon for a
    // window of that size: ignored. Without the overlay above 2 gives 2.
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (s && scale >= 0 && (!s->overlay || scale <= Nuv_PhLargestScale(s)))
        Nuv_PhApplyScale(scale);
    return 0;
}

int32_t Nuv_PhScreenSetFullscreen(int32_t on) {
    Nuv_ScreenDesc* s = Nuv_PhScreen();
    if (!s)
        return on;
    if (on == Nuv_ScreenFull || !s->overlay)
        return Nuv_ScreenFull;
    __atomic_store_n(&Nuv_ScreenFull, uint8_t(on), __ATOMIC_RELAXED);
    if (on) {
        Nuv_PhSetResource(Pt_ARG_WINDOW_RENDER_FLAGS, 0, 0x22B0);
        Nuv_PhApplyScale(0);
        // The overlay may have been lost on the way: back in the window.
        if (!s->overlay)
            return 0;
        Nuv_PhScreenShowCursor(0);
    } else {
        Nuv_PhSetResource(Pt_ARG_WINDOW_RENDER_FLAGS, -1, 0x22B0);
        // d_scale 0 makes the scale change take effect.
        Nuv_StoreShared(s->d_scale, 0);
        Nuv_PhApplyScale(s->scale);
        if (Nuv_LoadShared(s->cursor))
            Nuv_PhScreenShowCursor(1);
    }
    return 1;
}
