#ifndef NUV_PLATFORM_PHOTON_VIDEO_H
#define NUV_PLATFORM_PHOTON_VIDEO_H

/** @file
    The video overlay: one scaler channel whose surface (source width x
    height pixels) is stretched onto a viewport of the desktop. With keying
    on, the picture shows only where the desktop shows the colour key.

    Without the control interface's say, the scaler offers one YUV format at
    index 0 and RGB565 at index 1. */

#include "photon/Window.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The colour a window paints where the overlay is to show. */
NUV_PHOTON_API PgColor_t PgGetOverlayChromaColor(void);

/** A surface of the scaler: pitch bytes per row. */
typedef struct PdOffscreenContext {
    PhDim_t dim;
    int pitch;
} PdOffscreenContext_t;
/** The first byte of a surface, writable. */
NUV_PHOTON_API void* PdGetOffscreenContextPtr(PdOffscreenContext_t* context);

typedef struct PgVideoChannel {
    PdOffscreenContext_t* yplane1; /**< the surface; null until configured */
} PgVideoChannel_t;

/** Channel type Pg_VIDEO_CHANNEL_SCALER (the only one); flags not used.
    Null when the desktop has no scaler. */
#define Pg_VIDEO_CHANNEL_SCALER 1
NUV_PHOTON_API PgVideoChannel_t* PgCreateVideoChannel(unsigned type, unsigned flags);
NUV_PHOTON_API void PgDestroyVideoChannel(PgVideoChannel_t* channel);

#define Pg_VIDEO_FORMAT_YV12 0x100
#define Pg_VIDEO_FORMAT_RGB565 2
typedef struct PgScalerCaps {
    int32_t size; /**< sizeof the record (64), set by the caller */
    int32_t format;
    int32_t flags;
    int32_t reserved[13];
} PgScalerCaps_t;
/** Fills caps with the format at index; -1 past the last. */
NUV_PHOTON_API int PgGetScalerCapabilities(PgVideoChannel_t* channel, int index,
                                           PgScalerCaps_t* caps);

/** Scaler flags: the overlay is shown (Pg_SCALER_PROP_SCALER_ENABLE) and
    keyed (Pg_SCALER_PROP_CHROMA_ENABLE); the other bits are kept. */
#define Pg_SCALER_PROP_SCALER_ENABLE 0x10
#define Pg_SCALER_PROP_CHROMA_ENABLE 0x100
typedef struct PgScalerProps {
    int32_t size; /**< sizeof the record, 148 */
    int32_t format;
    int32_t flags;
    PgColor_t color_key;
    PgColor_t color_key_mask;
    PhRect_t viewport; /**< on the desktop, corners inside; may reach past its edges */
    PhDim_t src_dim;
    int32_t reserved[29];
} PgScalerProps_t;

/** Applies props. Returns 1 when the surface was (re)allocated (its address
    and pitch may have changed), 0 when kept, -1 when refused: wrong size or
    format, a source outside 1..2048 pixels a side, or an empty viewport. */
NUV_PHOTON_API int PgConfigScalerChannel(PgVideoChannel_t* channel, PgScalerProps_t* props);

#ifdef __cplusplus
}
#endif

#endif
