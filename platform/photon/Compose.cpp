// What the desktop shows: the windows back to front, then the overlay
// stretched into its viewport where keying lets it through.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "photon/Control.h"
#include "photon/ScreenControl.h"
#include "platform/desktop/Desktop.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

namespace nuv_photon {
namespace {

constexpr uint32_t kBackground = 0x203050;

int desktopWidth = 1024, desktopHeight = 768, desktopDepth = 32;

bool DepthSupported(int depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 32;
}

// NUV_PHOTON_DESKTOP=WIDTHxHEIGHT[xDEPTH] chooses another mode for the
// process.
void ReadDesktopMode() {
    const char* value = std::getenv("NUV_PHOTON_DESKTOP");
    int w = 0, h = 0, depth = desktopDepth;
    const int fields = value ? std::sscanf(value, "%dx%dx%d", &w, &h, &depth) : 0;
    if (fields >= 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192 && DepthSupported(depth)) {
        desktopWidth = w;
        desktopHeight = h;
        desktopDepth = depth;
    }
}

// The window manager's frame around a window's area: a border and, above
// the area, a title bar with the window's title.
constexpr int kBorder = 3, kTitleBar = 13;
constexpr uint32_t kFrameColour = 0xB0B0B0, kTitleColour = 0x3060A0, kTitleBackColour = 0x707880,
                   kTitleTextColour = 0xFFFFFF;

void Fill(uint32_t* fb, int pitch, int width, int height, int x0, int y0, int x1, int y1,
          uint32_t colour) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        if (x1 > x0)
            std::fill_n(fb + size_t(y) * size_t(pitch) + x0, x1 - x0, colour);
}

void DrawFrame(uint32_t* fb, int pitch, int width, int height, const PtWidget* w, bool front) {
    const int x = w->pos.x, y = w->pos.y, right = x + w->dim.w, bottom = y + w->dim.h;
    const bool titled = w->renderFlags & Ph_WM_RENDER_TITLE;
    if (w->renderFlags & Ph_WM_RENDER_BORDER)
        Fill(fb, pitch, width, height, x - kBorder, y - (titled ? kTitleBar : 0) - kBorder,
             right + kBorder, bottom + kBorder, kFrameColour);
    if (!titled)
        return;
    Fill(fb, pitch, width, height, x, y - kTitleBar, right, y,
         front ? kTitleColour : kTitleBackColour);
    int32_t tw, th;
    const std::vector<uint8_t> text = nuv_desktop::RenderText(w->title, &tw, &th);
    const int tx = x + 3, ty = y - kTitleBar + (kTitleBar - th) / 2;
    for (int row = 0; row < th; ++row)
        for (int col = 0; col < tw && tx + col < right; ++col) {
            const int px = tx + col, py = ty + row;
            if (text[size_t(row) * size_t(tw) + size_t(col)] && px >= 0 && py >= 0 && px < width &&
                py < height)
                fb[size_t(py) * size_t(pitch) + size_t(px)] = kTitleTextColour;
        }
}

uint32_t FromRgb565(uint16_t p) {
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

// ITU-R BT.601, video range.
uint32_t FromYuv(int y, int u, int v) {
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    auto clamp = [](int x) { return uint32_t(std::min(255, std::max(0, (x + 128) >> 8))); };
    return clamp(c + 409 * e) << 16 | clamp(c - 100 * d - 208 * e) << 8 | clamp(c + 516 * d);
}

// The surface's colour at source pixel (x, y).
uint32_t OverlayPixel(const Overlay& o, int x, int y) {
    const Overlay::Plane* p = o.planes;
    auto at = [](const Overlay::Plane& plane, int px, int py) {
        return plane.bytes.data() + size_t(py) * size_t(plane.context.pitch) + size_t(px);
    };
    if (o.props.format == Pg_VIDEO_FORMAT_YV12)
        return FromYuv(*at(p[0], x, y), *at(p[1], x / 2, y / 2), *at(p[2], x / 2, y / 2));
    uint16_t pixel;
    std::memcpy(&pixel, at(p[0], 2 * x, y), sizeof pixel);
    return FromRgb565(pixel);
}

// The surface stretched into the viewport by replicating and dropping
// pixels; with keying, only where the screen shows the key (the mask is not
// used, as on Photon).
void ComposeOverlay(uint32_t* fb, int pitch, int width, int height) {
    const Overlay& o = TheOverlay();
    const PgScalerProps_t& p = o.props;
    if (!o.configured || o.planes[0].bytes.empty() || !(p.flags & Pg_SCALER_PROP_SCALER_ENABLE))
        return;
    const bool keyed = p.flags & Pg_SCALER_PROP_CHROMA_ENABLE;
    const uint32_t key =
        (p.flags & Pg_SCALER_PROP_CHROMA_SPECIFY_KEY_MASK ? p.color_key : kOverlayChroma) &
        0xFFFFFF;
    const int vx = p.viewport.ul.x, vy = p.viewport.ul.y;
    const int vw = p.viewport.lr.x - vx + 1, vh = p.viewport.lr.y - vy + 1;
    const int sw = o.planes[0].context.dim.w, sh = o.planes[0].context.dim.h;
    // Only the part of the viewport on the desktop is drawn.
    for (int y = std::max(vy, 0); y < std::min(vy + vh, height); ++y) {
        const int sy = int(int64_t(y - vy) * sh / vh);
        uint32_t* row = fb + size_t(y) * size_t(pitch);
        for (int x = std::max(vx, 0); x < std::min(vx + vw, width); ++x) {
            if (keyed && (row[x] & 0xFFFFFF) != key)
                continue;
            row[x] = OverlayPixel(o, int(int64_t(x - vx) * sw / vw), sy);
        }
    }
}

void ComposeOrThrow() {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    nuv_desktop::LockGuard desktop;
    uint8_t* frameBuffer = nuv_desktop::FrameBuffer();
    if (!frameBuffer)
        return;
    const int width = nuv_desktop::Width(), height = nuv_desktop::Height();
    const int depth = nuv_desktop::Depth();
    // The picture is composed at 32 bits: straight into a 32-bit frame
    // buffer, otherwise into a picture kept for the purpose and encoded.
    static auto* picture = new std::vector<uint32_t>;
    uint32_t* fb = reinterpret_cast<uint32_t*>(frameBuffer);
    int pitch = nuv_desktop::BytesPerRow() / 4;
    if (depth != 32) {
        picture->resize(size_t(width) * size_t(height));
        fb = picture->data();
        pitch = width;
    }
    for (int y = 0; y < height; ++y)
        std::fill_n(fb + size_t(y) * size_t(pitch), width, kBackground);
    const PtWidget* front = FrontWindow();
    for (const PtWidget* w : Windows()) {
        if (!w->realized)
            continue;
        DrawFrame(fb, pitch, width, height, w, w == front);
        const int x0 = std::max<int>(w->pos.x, 0), y0 = std::max<int>(w->pos.y, 0);
        const int x1 = std::min(w->pos.x + w->dim.w, width);
        const int y1 = std::min(w->pos.y + w->dim.h, height);
        for (int y = y0; y < y1; ++y)
            if (x1 > x0)
                std::copy_n(&w->pixels[size_t(y - w->pos.y) * w->dim.w + size_t(x0 - w->pos.x)],
                            x1 - x0, fb + size_t(y) * size_t(pitch) + x0);
    }
    ComposeOverlay(fb, pitch, width, height);
    // The pointer shows unless the window under it hid its cursor.
    const nuv_desktop::PointerState pointer = nuv_desktop::Pointer();
    const PtWidget* under = WindowAt(pointer.x, pointer.y);
    nuv_desktop::SetPointerVisible(!under || under->cursorType != Ph_CURSOR_NONE);
    if (depth != 32) {
        // At 8 bits the palette in effect is the display's.
        if (depth == 8)
            nuv_desktop::SetPalette(0, 256, Palette());
        nuv_desktop::WritePixels(fb, width, height);
    }
}

// Short of memory (the picture of a smaller depth, a title), the screen
// stays as it was composed last.
void Compose() {
    try {
        ComposeOrThrow();
    } catch (const std::bad_alloc&) {
    }
}

// The library writes the overlay surface on the loop's thread without a
// lock, as a program writes video memory: composing there keeps the
// picture whole. A loop that does not answer in time (not running) lets the
// caller compose itself.
void ComposeHook(void*) {
    if (OnLoopThread() || !RunOnLoop(Compose, 1000))
        NoThrow(Compose);
}

} // namespace

void EnsureDesktop() {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        ReadDesktopMode();
        nuv_desktop::SetComposeHook(ComposeHook, nullptr);
        nuv_desktop::SetInputSink(DesktopSink, nullptr);
        nuv_desktop::SetViewerTitle("Photon");
    }
    if (nuv_desktop::Width() == 0)
        nuv_desktop::Configure(desktopWidth, desktopHeight, desktopDepth);
}

} // namespace nuv_photon

using namespace nuv_photon;

int PhCtlSetDesktopSize(int width, int height) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return -1;
    desktopWidth = width;
    desktopHeight = height;
    return NoThrow(-1, [&] {
        EnsureDesktop();
        return nuv_desktop::Configure(width, height, desktopDepth) ? 0 : -1;
    });
}

int PhCtlSetDesktopDepth(int depth) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!DepthSupported(depth))
        return -1;
    desktopDepth = depth;
    return NoThrow(-1, [&] {
        EnsureDesktop();
        return nuv_desktop::Configure(desktopWidth, desktopHeight, depth) ? 0 : -1;
    });
}

int PhCtlDesktopDepth(void) {
    return NoThrow(-1, [] {
        EnsureDesktop();
        return int(nuv_desktop::Depth());
    });
}

PgColor_t PhCtlShownColour(PgColor_t colour) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    return NoThrow<PgColor_t>(0, [&] {
        EnsureDesktop();
        nuv_desktop::LockGuard desktop;
        if (nuv_desktop::Depth() == 8)
            nuv_desktop::SetPalette(0, 256, Palette());
        return nuv_desktop::ShownColour(colour);
    });
}

int PhCtlReadScreen(uint32_t* pixels, int width, int height) {
    return NoThrow(-1, [&] {
        EnsureDesktop();
        int32_t w, h;
        std::vector<uint32_t> screen = nuv_desktop::ReadScreen(&w, &h);
        if (w != width || h != height)
            return -1;
        std::copy(screen.begin(), screen.end(), pixels);
        return 0;
    });
}

int PhCtlWritePng(const char* path) {
    return NoThrow(-1, [&] {
        EnsureDesktop();
        return nuv_desktop::WritePng(path) ? 0 : -1;
    });
}

int PhCtlShowViewer(void) {
    return NoThrow(-1, [&] {
        EnsureDesktop();
        return nuv_desktop::StartViewer("Photon") ? 0 : -1;
    });
}
