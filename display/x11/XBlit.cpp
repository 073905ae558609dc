/*
 * Brings the changed parts of the 8-bit back buffer to the window. Blit clips the region's
 * rectangles in back-buffer pixels, scales them to display pixels, converts each one through the
 * palette table for the display depth into the display buffer, and sends the same rectangles to
 * the server. Blit itself takes the connection lock only for that last step, so conversion does
 * not hold up the input thread. The region is emptied at the end.
 */
#include <cstdio>
#include <cstring>

#include "NuvLib/Core.h"
#include "NuvLib/Pixmap.h"
#include "NuvLib/Screen.h"
#include "display/Backend.h"
#include "display/x11/XScreen.h"

namespace {

// Rectangles are clipped to the back buffer so that a rectangle outside it
// neither reads outside the back buffer nor writes outside the display
// buffer; one left empty is passed over.
bool ClipToBackBuffer(Nuv_RectStruct* r, int32_t width, int32_t height) {
    if (r->left < 0) {
        r->left = 0;
    }
    if (r->top < 0) {
        r->top = 0;
    }
    if (r->right > width) {
        r->right = width;
    }
    if (r->bottom > height) {
        r->bottom = height;
    }
    // With a width of 640, edges 600 to 700 become 600 to 640, while 650 to 700 becomes 650 to 640
    // and is rejected.
    return r->left < r->right && r->top < r->bottom;
}

void Convert(const Nuv_ScreenDesc* s, int32_t scale, int32_t depth, const Nuv_RectStruct& r) {
    const int32_t x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    const bool x1 = scale == 1;
    switch (depth) {
    case 8:
        (x1 ? Nuv_PixmapConvertRect8to8
            : Nuv_PixmapConvertRect8to8x2)(s->buffer, s->pitch, static_cast<uint8_t*>(s->d_buffer),
                                           s->d_pitch, x, y, w, h, s->pal8);
        break;
    // d_pitch counts bytes but the destination here is addressed in 16-bit pixels, hence the
    // halving: 2560 bytes are 1280 pixels.
    case 15:
    case 16:
        (x1 ? Nuv_PixmapConvertRect8to16 : Nuv_PixmapConvertRect8to16x2)(
            s->buffer, s->pitch, static_cast<uint16_t*>(s->d_buffer), s->d_pitch / 2, x, y, w, h,
            depth == 15 ? s->pal15 : s->pal16);
        break;
    case 32:
        (x1 ? Nuv_PixmapConvertRect8to32 : Nuv_PixmapConvertRect8to32x2)(
            s->buffer, s->pitch, static_cast<uint32_t*>(s->d_buffer), s->d_pitch / 4, x, y, w, h,
            s->pal32);
        break;
    default:
        break;
    }
}

} // namespace

void Nuv_XScreen::Blit() {
    Nuv_ScreenDesc* s = Nuv_Screen;
    Nuv_Region* region = s->region;
    // Read once: the toggle key may change them from the input thread.
    const int32_t scale = Nuv_LoadShared(s->d_scale);
    const int32_t depth = Nuv_LoadShared(s->d_depth);
    const int32_t count = region->CountRects();
    for (int32_t i = 0; i < count; i++) {
        Nuv_RectStruct* r = region->RectAt(i);
        if (r && !ClipToBackBuffer(r, s->width, s->height)) {
            // The rectangle keeps its place in the region, so count stays right; its equal edges
            // make the later passes skip it.
            r->right = r->left;
        }
    }
    region->Scale(scale);
    if (scale != 1 && depth == 8) {
        std::printf("blitting 2x\n");
    }
    for (int32_t i = 0; i < count; i++) {
        const Nuv_RectStruct* r = region->RectAt(i);
        if (r && r->left < r->right) {
            Convert(s, scale, depth, *r);
        }
    }
    Lock();
    for (int32_t i = 0; i < count; i++) {
        const Nuv_RectStruct* r = region->RectAt(i);
        if (r && r->left < r->right) {
            XPutImage(display, window, gc, image, r->left, r->top, r->left, r->top,
                      r->right - r->left, r->bottom - r->top);
        }
    }
    region->MakeEmpty();
    Unlock();
}

// Adds nothing to the region, so the cleared pixels reach the window only where a later blit's
// rectangles cover them.
void Nuv_XScreen::Clear(int32_t value) {
    const Nuv_ScreenDesc* s = Nuv_Screen;
    std::memset(s->buffer, value, static_cast<size_t>(s->width) * s->height);
}
