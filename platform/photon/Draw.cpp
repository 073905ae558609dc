// Drawing into windows through the draw buffer, and the palette.

#include <algorithm>

#include "photon/Draw.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

namespace nuv_photon {
namespace {

// One drawing operation waiting for PgFlush: a filled rectangle, or an
// image already looked up through the palette.
struct Op {
    long rid;
    int left, top, width, height;
    PgColor_t fill;
    std::vector<uint32_t> pixels; // empty for a fill
};

struct DrawState {
    long rid = 0;
    PgColor_t fill = 0;
    PgColor_t palette[256] = {};
    std::vector<Op> pending;
    size_t pendingBytes = 0;
    size_t bufferSize = 0x10000;
};

DrawState& D() {
    static auto* state = new DrawState;
    return *state;
}

void Run(const Op& op) {
    PtWidget* w = WindowByRid(op.rid);
    if (!w)
        return;
    const int x0 = std::max(op.left, 0), y0 = std::max(op.top, 0);
    const int x1 = std::min(op.left + op.width, int(w->dim.w));
    const int y1 = std::min(op.top + op.height, int(w->dim.h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            w->pixels[size_t(y) * w->dim.w + size_t(x)] =
                op.pixels.empty()
                    ? op.fill
                    : op.pixels[size_t(y - op.top) * size_t(op.width) + size_t(x - op.left)];
}

void Queue(Op op) {
    DrawState& d = D();
    d.pendingBytes += 32 + op.pixels.size() * 4;
    d.pending.push_back(std::move(op));
    if (d.pendingBytes > d.bufferSize)
        PgFlush();
}

} // namespace

const PgColor_t* Palette() {
    return D().palette;
}

void ForgetDrawing(long rid) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    auto& pending = D().pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [rid](const Op& op) { return op.rid == rid; }),
                  pending.end());
    if (D().rid == rid)
        D().rid = 0;
}

} // namespace nuv_photon

using namespace nuv_photon;

long PtWidgetRid(PtWidget_t* widget) {
    if (!MayCall("PtWidgetRid"))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    for (PtWidget* w : Windows())
        if (w == widget)
            return w->rid;
    return 0;
}

long PgSetRegion(long rid) {
    if (!MayCall("PgSetRegion"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    long old = D().rid;
    D().rid = rid;
    return old;
}

int PgSetDrawBufferSize(unsigned size) {
    if (!MayCall("PgSetDrawBufferSize"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    D().bufferSize = std::max<size_t>(size, 1024);
    return 0;
}

int PgSetPalette(const PgColor_t* palette, long, short first, short count, int, long) {
    if (!MayCall("PgSetPalette"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    // palette[0 ...] fills slots first ... (count -1 releases a cached
    // palette: the layer caches none).
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256)
            D().palette[first + i] = palette[i] & 0xFFFFFF;
    return 0;
}

int PgDrawImagemx(const void* image, int type, const PhPoint_t* pos, const PhDim_t* size, int bpl,
                  long) {
    if (!MayCall("PgDrawImagemx"))
        return -1;
    if (type != Pg_IMAGE_PALETTE_BYTE || !image || !pos || !size)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Op op{D().rid, pos->x, pos->y, size->w, size->h, 0, {}};
    op.pixels.resize(size_t(size->w) * size->h);
    const auto* src = static_cast<const uint8_t*>(image);
    for (int y = 0; y < size->h; ++y)
        for (int x = 0; x < size->w; ++x)
            op.pixels[size_t(y) * size->w + size_t(x)] = D().palette[src[size_t(y) * bpl + x]];
    Queue(std::move(op));
    return 0;
}

PgColor_t PgSetFillColor(PgColor_t colour) {
    if (!MayCall("PgSetFillColor"))
        return 0;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    PgColor_t old = D().fill;
    D().fill = colour & 0xFFFFFF;
    return old;
}

int PgDrawIRect(int ulx, int uly, int lrx, int lry, unsigned flags) {
    if (!MayCall("PgDrawIRect"))
        return -1;
    if (!(flags & Pg_DRAW_FILL) || lrx < ulx || lry < uly)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Queue(Op{D().rid, ulx, uly, lrx - ulx + 1, lry - uly + 1, D().fill, {}});
    return 0;
}

int PgFlush(void) {
    if (!MayCall("PgFlush"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    for (const Op& op : D().pending)
        Run(op);
    D().pending.clear();
    D().pendingBytes = 0;
    return 0;
}
