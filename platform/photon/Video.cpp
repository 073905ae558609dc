// The video overlay: one scaler channel and its RGB565 surface.

#include <cstring>

#include "photon/ScreenControl.h"
#include "photon/Video.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

namespace nuv_photon {

Overlay& TheOverlay() {
    static auto* overlay = new Overlay;
    return *overlay;
}

namespace {

bool scalerOffered = true;
bool rgb565Offered = true;

// Rows start 64 bytes apart at least, as a card's surfaces would.
int PitchFor(int width) {
    return (width * 2 + 63) / 64 * 64;
}

} // namespace
} // namespace nuv_photon

using namespace nuv_photon;

PgColor_t PgGetOverlayChromaColor(void) {
    if (!MayCall("PgGetOverlayChromaColor"))
        return 0;
    return 0xFF00FF;
}

void* PdGetOffscreenContextPtr(PdOffscreenContext_t* context) {
    if (!MayCall("PdGetOffscreenContextPtr"))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Overlay& o = TheOverlay();
    return context == &o.context && !o.surface.empty() ? o.surface.data() : nullptr;
}

PgVideoChannel_t* PgCreateVideoChannel(unsigned type, unsigned) {
    if (!MayCall("PgCreateVideoChannel"))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    Overlay& o = TheOverlay();
    if (type != Pg_VIDEO_CHANNEL_SCALER || !scalerOffered || o.channel ||
        Fails("PgCreateVideoChannel"))
        return nullptr;
    o.channel = new PgVideoChannel_t{nullptr};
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
    o = Overlay();
}

int PgGetScalerCapabilities(PgVideoChannel_t* channel, int index, PgScalerCaps_t* caps) {
    if (!MayCall("PgGetScalerCapabilities"))
        return -1;
    std::lock_guard<std::recursive_mutex> hold(ScreenLock());
    if (!channel || channel != TheOverlay().channel || !caps || caps->size < int32_t(sizeof *caps))
        return -1;
    const int32_t formats[] = {Pg_VIDEO_FORMAT_YV12, Pg_VIDEO_FORMAT_RGB565};
    const int count = rgb565Offered ? 2 : 1;
    if (index < 0 || index >= count)
        return -1;
    caps->format = formats[index];
    caps->flags = Pg_SCALER_PROP_SCALER_ENABLE | Pg_SCALER_PROP_CHROMA_ENABLE;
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
    if (props->size != int32_t(sizeof(PgScalerProps_t)) ||
        props->format != Pg_VIDEO_FORMAT_RGB565 || !rgb565Offered || src.w < 1 || src.h < 1 ||
        src.w > 2048 || src.h > 2048 || props->viewport.lr.x < props->viewport.ul.x ||
        props->viewport.lr.y < props->viewport.ul.y)
        return -1;
    int result = 0;
    if (o.surface.empty() || o.context.dim.w != src.w || o.context.dim.h != src.h) {
        o.context.dim = src;
        o.context.pitch = PitchFor(src.w);
        std::vector<uint8_t>(size_t(o.context.pitch) * src.h, 0).swap(o.surface);
        channel->yplane1 = &o.context;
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
