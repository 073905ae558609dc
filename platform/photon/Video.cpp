// The video overlay: one scaler channel and its surface, RGB565 or YV12.

#include <cstring>
#include <new>

#include "photon/ScreenControl.h"
#include "photon/Video.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

namespace nuv_photon {

Overlay& TheOverlay() {
    static auto* overlay = new Overlay;
    return *overlay;
}
// Made as the library loads, so that no call's first use has to allocate it.
[[maybe_unused]] const bool theOverlayMade = (TheOverlay(), true);

namespace {

bool scalerOffered = true;
bool rgb565Offered = true;

// Rows start 64 bytes apart at least, as a card's surfaces would.
int PitchFor(int rowBytes) {
    return (rowBytes + 63) / 64 * 64;
}

// The formats the scaler lists, in index order.
int Formats(unsigned* formats) {
    formats[0] = Pg_VIDEO_FORMAT_YV12;
    formats[1] = Pg_VIDEO_FORMAT_RGB565;
    return rgb565Offered ? 2 : 1;
}

bool Offered(unsigned format) {
    unsigned formats[2];
    const int count = Formats(formats);
    for (int i = 0; i < count; ++i)
        if (formats[i] == format)
            return true;
    return false;
}

// Gives plane p a fresh surface of w x h pixels of pixelBytes each.
void Allocate(Overlay::Plane& p, int w, int h, int pixelBytes) {
    p.context.dim = {uint16_t(w), uint16_t(h)};
    p.context.pitch = PitchFor(w * pixelBytes);
    std::vector<uint8_t>(size_t(p.context.pitch) * size_t(h), 0).swap(p.bytes);
}

} // namespace
} // namespace nuv_photon

using namespace nuv_photon;

PgColor_t PgGetOverlayChromaColor(void) {
    if (!MayCall("PgGetOverlayChromaColor"))
        return 0;
    return kOverlayChroma;
}

void* PdGetOffscreenContextPtr(PdOffscreenContext_t* context) {
    if (!MayCall("PdGetOffscreenContextPtr") || Fails("PdGetOffscreenContextPtr"))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    for (Overlay::Plane& p : TheOverlay().planes)
        if (context == &p.context && !p.bytes.empty())
            return p.bytes.data();
    return nullptr;
}

PgVideoChannel_t* PgCreateVideoChannel(unsigned type, unsigned) {
    if (!MayCall("PgCreateVideoChannel"))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Overlay& o = TheOverlay();
    if (type != Pg_VIDEO_CHANNEL_SCALER || !scalerOffered || o.channel ||
        Fails("PgCreateVideoChannel"))
        return nullptr;
    o.channel = new (std::nothrow) PgVideoChannel_t{};
    return o.channel;
}

void PgDestroyVideoChannel(PgVideoChannel_t* channel) {
    if (!MayCall("PgDestroyVideoChannel"))
        return;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Overlay& o = TheOverlay();
    if (!channel || channel != o.channel)
        return;
    delete o.channel;
    o.channel = nullptr;
    o.props = {};
    o.configured = false;
    for (Overlay::Plane& p : o.planes)
        p = {};
}

int PgGetScalerCapabilities(PgVideoChannel_t* channel, int index, PgScalerCaps_t* caps) {
    if (!MayCall("PgGetScalerCapabilities"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!channel || channel != TheOverlay().channel || !caps || caps->size != sizeof *caps)
        return -1;
    unsigned formats[2];
    if (index < 0 || index >= Formats(formats))
        return -1;
    caps->format = formats[index];
    caps->flags = Pg_SCALER_CAP_DST_CHROMA_KEY;
    caps->src_max_x = caps->src_max_y = 2048;
    // Any stretch or shrink.
    caps->max_mag_factor_x = caps->max_mag_factor_y = 0x7FFF;
    caps->max_shrink_factor_x = caps->max_shrink_factor_y = 0x7FFF;
    return 0;
}

int PgConfigScalerChannel(PgVideoChannel_t* channel, PgScalerProps_t* props) {
    if (!MayCall("PgConfigScalerChannel"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Overlay& o = TheOverlay();
    if (!channel || channel != o.channel || !props || Fails("PgConfigScalerChannel"))
        return -1;
    const PhDim_t src = props->src_dim;
    const bool planar = props->format == Pg_VIDEO_FORMAT_YV12;
    if (props->size != sizeof(PgScalerProps_t) || !Offered(props->format) || src.w < 1 ||
        src.h < 1 || src.w > 2048 || src.h > 2048 || (planar && (src.w % 2 || src.h % 2)) ||
        props->viewport.lr.x < props->viewport.ul.x || props->viewport.lr.y < props->viewport.ul.y)
        return -1;
    int result = 0;
    const PdOffscreenContext_t& now = o.planes[0].context;
    if (o.planes[0].bytes.empty() || o.props.format != props->format || now.dim.w != src.w ||
        now.dim.h != src.h) {
        const bool allocated = NoThrow(false, [&] {
            Overlay::Plane planes[3];
            if (planar) {
                Allocate(planes[0], src.w, src.h, 1);
                Allocate(planes[1], src.w / 2, src.h / 2, 1);
                Allocate(planes[2], src.w / 2, src.h / 2, 1);
            } else {
                Allocate(planes[0], src.w, src.h, 2);
            }
            for (int i = 0; i < 3; ++i)
                o.planes[i] = std::move(planes[i]);
            return true;
        });
        if (!allocated)
            return -1;
        channel->yplane1 = &o.planes[0].context;
        channel->uplane1 = planar ? &o.planes[1].context : nullptr;
        channel->vplane1 = planar ? &o.planes[2].context : nullptr;
        result = 1;
    }
    o.props = *props;
    o.configured = true;
    return result;
}
void PhCtlOfferRgb565(int offered) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    rgb565Offered = offered != 0;
}

void PhCtlOfferScaler(int offered) {
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    scalerOffered = offered != 0;
}
