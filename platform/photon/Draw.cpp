// Drawing into windows through the draw buffer, and the palette.

#include <algorithm>
#include <memory>
#include <new>

#include "photon/Draw.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

namespace nuv_photon {
namespace {

// One drawing operation waiting for PgFlush: a filled rectangle, or an
// image already looked up through the palette, whose rows lie one after the
// other in the draw buffer's pixels from `offset` on.
struct Op {
    long rid;
    int left, top, width, height;
    PgColor_t fill;
    bool image;
    size_t offset;
};

// What an operation takes in the draw buffer beside an image's pixels.
constexpr size_t kOpBytes = 32;

// The draw buffer is allocated for its size once, so that drawing itself
// allocates nothing: an operation that does not fit flushes what is held,
// and an image larger than the whole buffer goes straight to the window.
struct DrawState {
    long rid = 0;
    PgColor_t fill = 0;
    PgColor_t palette[256] = {};
    std::vector<Op> pending;
    std::unique_ptr<uint32_t[]> pixels;
    size_t pixelsUsed = 0;
    size_t pendingBytes = 0;
    size_t bufferSize = 0;
};

// Throws bad_alloc, leaving the buffer as it was.
void SizeBuffer(DrawState& d, size_t size) {
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size / 4]);
    std::vector<Op> pending;
    pending.reserve(size / kOpBytes);
    d.pixels = std::move(pixels);
    d.pending.swap(pending);
    d.bufferSize = size;
}

DrawState& D() {
    static auto* state = [] {
        auto* d = new DrawState;
        SizeBuffer(*d, 0x10000);
        return d;
    }();
    return *state;
}
// Made as the library loads, so that no call's first use has to allocate it.
[[maybe_unused]] const bool drawStateMade = (D(), true);

// The part of window w that a rectangle covers: columns x0..x1 and rows
// y0..y1 (excluded); empty when x0 >= x1 or y0 >= y1.
struct Span {
    int x0, y0, x1, y1;
};
Span Clip(const PtWidget* w, int left, int top, int width, int height) {
    return {std::max(left, 0), std::max(top, 0), std::min(left + width, int(w->dim.w)),
            std::min(top + height, int(w->dim.h))};
}

uint32_t* Row(PtWidget* w, int y) {
    return w->pixels.data() + size_t(y) * w->dim.w;
}

// A row of palette indices as colours: the one loop every image goes through.
void Convert(const uint8_t* src, int count, const PgColor_t* palette, uint32_t* dst) {
    for (int x = 0; x < count; ++x)
        dst[x] = palette[src[x]];
}

void Run(const Op& op) {
    PtWidget* w = WindowByRid(op.rid);
    if (!w)
        return;
    const Span c = Clip(w, op.left, op.top, op.width, op.height);
    if (c.x0 >= c.x1)
        return;
    for (int y = c.y0; y < c.y1; ++y) {
        uint32_t* dst = Row(w, y) + c.x0;
        if (op.image)
            std::copy_n(D().pixels.get() + op.offset + size_t(y - op.top) * size_t(op.width) +
                            size_t(c.x0 - op.left),
                        c.x1 - c.x0, dst);
        else
            std::fill_n(dst, c.x1 - c.x0, op.fill);
    }
}

// Makes room for an operation of `bytes` in the draw buffer; false when it
// is larger than the whole buffer.
bool MakeRoom(size_t bytes) {
    DrawState& d = D();
    if (d.pendingBytes + bytes > d.bufferSize || d.pending.size() == d.pending.capacity())
        PgFlush();
    return bytes <= d.bufferSize;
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
    PgFlush();
    try {
        SizeBuffer(D(), std::max<size_t>(size, 1024));
    } catch (const std::bad_alloc&) {
        return -1; // the buffer keeps its size
    }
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
    DrawState& d = D();
    const auto* src = static_cast<const uint8_t*>(image);
    const int width = size->w, height = size->h;
    const size_t pixels = size_t(width) * size_t(height);
    if (MakeRoom(kOpBytes + pixels * 4)) {
        d.pending.push_back({d.rid, pos->x, pos->y, width, height, 0, true, d.pixelsUsed});
        uint32_t* dst = d.pixels.get() + d.pixelsUsed;
        for (int y = 0; y < height; ++y)
            Convert(src + size_t(y) * size_t(bpl), width, d.palette, dst + size_t(y) * width);
        d.pixelsUsed += pixels;
        d.pendingBytes += kOpBytes + pixels * 4;
        return 0;
    }
    // Too large for the buffer: straight into the window, row by row.
    PtWidget* w = WindowByRid(d.rid);
    if (!w)
        return 0;
    const Span c = Clip(w, pos->x, pos->y, width, height);
    for (int y = c.y0; y < c.y1 && c.x0 < c.x1; ++y)
        Convert(src + size_t(y - pos->y) * size_t(bpl) + size_t(c.x0 - pos->x), c.x1 - c.x0,
                d.palette, Row(w, y) + c.x0);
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
    MakeRoom(kOpBytes);
    DrawState& d = D();
    d.pending.push_back({d.rid, ulx, uly, lrx - ulx + 1, lry - uly + 1, d.fill, false, 0});
    d.pendingBytes += kOpBytes;
    return 0;
}

int PgFlush(void) {
    if (!MayCall("PgFlush"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    for (const Op& op : D().pending)
        Run(op);
    D().pending.clear();
    D().pixelsUsed = 0;
    D().pendingBytes = 0;
    return 0;
}
