#ifndef NUV_PLATFORM_PHOTON_VIDEO_H
#define NUV_PLATFORM_PHOTON_VIDEO_H

/** @file
    The video overlay: one scaler channel whose surface (source width x
    height pixels) is stretched onto a viewport of the desktop. With chroma
    keying on, the picture shows only where the desktop shows the key.

    Without the control interface's say, the scaler offers YV12 at index 0
    and RGB565 at index 1. */

#include "photon/Window.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The colour a window paints where the overlay is to show. */
NUV_PHOTON_API PgColor_t PgGetOverlayChromaColor(void);

/** A surface of the scaler (one plane): dim pixels, pitch bytes per row. */
typedef struct _PdOffscreenContext {
    PhDim_t dim;
    int pitch;
} PdOffscreenContext_t;
/** The first byte of a surface, writable. */
NUV_PHOTON_API void* PdGetOffscreenContextPtr(PdOffscreenContext_t* context);

/** A scaler channel. yplane1 is the video buffer, or the Y plane of a
    planar YUV format, whose U and V planes are uplane1 and vplane1; all
    null until configured. The layer's scaler has no second buffer
    (yplane2, uplane2, vplane2 stay null). */
typedef struct PgVideoChannel {
    PdOffscreenContext_t* yplane1;
    PdOffscreenContext_t* uplane1;
    PdOffscreenContext_t* vplane1;
    PdOffscreenContext_t* yplane2;
    PdOffscreenContext_t* uplane2;
    PdOffscreenContext_t* vplane2;
    unsigned flags;
    int chid;
} PgVideoChannel_t;

/** Channel type Pg_VIDEO_CHANNEL_SCALER (the only one); flags not used.
    Null when the desktop has no scaler. */
#define Pg_VIDEO_CHANNEL_SCALER 1
NUV_PHOTON_API PgVideoChannel_t* PgCreateVideoChannel(unsigned type, unsigned flags);
NUV_PHOTON_API void PgDestroyVideoChannel(PgVideoChannel_t* channel);

/** Video data formats. */
#define Pg_VIDEO_FORMAT_RGB555 1
#define Pg_VIDEO_FORMAT_RGB565 2
#define Pg_VIDEO_FORMAT_RGB8888 3
#define Pg_VIDEO_FORMAT_IYU1 4
#define Pg_VIDEO_FORMAT_IYU2 5
#define Pg_VIDEO_FORMAT_UYVY 6
#define Pg_VIDEO_FORMAT_YUY2 7
#define Pg_VIDEO_FORMAT_YVYU 8
#define Pg_VIDEO_FORMAT_V422 9
#define Pg_VIDEO_FORMAT_CLJR 10
#define Pg_VIDEO_FORMAT_YVU9 11
#define Pg_VIDEO_FORMAT_YV12 12
#define Pg_VIDEO_PLANAR_YUV_FORMAT_CLPL 13
#define Pg_VIDEO_PLANAR_YUV_FORMAT_VBPL 14

/** Capability flags. */
#define Pg_SCALER_CAP_DST_CHROMA_KEY 0x1
#define Pg_SCALER_CAP_DOUBLE_BUFFER 0x2
#define Pg_SCALER_CAP_BRIGHTNESS_ADJUST 0x4
#define Pg_SCALER_CAP_CONTRAST_ADJUST 0x8
typedef struct scaler_caps {
    unsigned size; /**< set by the caller: sizeof (PgScalerCaps_t) */
    unsigned format;
    unsigned flags;
    short src_max_x;
    short src_max_y;
    short max_mag_factor_x;
    short max_mag_factor_y;
    short max_shrink_factor_x;
    short max_shrink_factor_y;
    unsigned reserved[10];
} PgScalerCaps_t;
/** Fills caps with the format at index; -1 past the last, or for a
    record whose size is not sizeof (PgScalerCaps_t). */
NUV_PHOTON_API int PgGetScalerCapabilities(PgVideoChannel_t* channel, int index,
                                           PgScalerCaps_t* caps);

/** Scaler property flags. The viewport shows only with SCALER_ENABLE;
    CHROMA_ENABLE shows the picture only where the desktop shows the key,
    which is color_key with CHROMA_SPECIFY_KEY_MASK and
    PgGetOverlayChromaColor() without. The layer always scales by
    replicating and dropping pixels, as DISABLE_FILTERING asks; it has one
    buffer and one channel, so DOUBLE_BUFFER, TO_BACK and TO_FRONT change
    nothing, and without DRAW_TARGETABLE drawing never goes to the
    surface. */
#define Pg_SCALER_PROP_SCALER_ENABLE 0x10
#define Pg_SCALER_PROP_DOUBLE_BUFFER 0x20
#define Pg_SCALER_PROP_TO_BACK 0x40
#define Pg_SCALER_PROP_TO_FRONT 0x80
#define Pg_SCALER_PROP_CHROMA_ENABLE 0x100
#define Pg_SCALER_PROP_CHROMA_SPECIFY_KEY_MASK 0x200
#define Pg_SCALER_PROP_DISABLE_FILTERING 0x400
#define Pg_SCALER_PROP_DRAW_TARGETABLE 0x800

/** Not used by the layer (nor, the references say, by Photon). */
typedef struct {
    unsigned reserved[4];
} PgVideoAlpha_t;

typedef struct {
    unsigned size; /**< sizeof (PgScalerProps_t) */
    unsigned flags;
    PgColor_t color_key;
    unsigned reserved0;
    PgColor_t color_key_mask; /**< not used, as on Photon */
    PhRect_t viewport;        /**< on the desktop, corners inside; may reach past its edges */
    PhDim_t src_dim;
    unsigned format;
    int brightness; /**< -127..127; the layer shows 0 whatever is asked */
    int contrast;   /**< -127..127; likewise */
    PgVideoAlpha_t alpha[4];
    unsigned reserved[10];
} PgScalerProps_t;

/** Applies props. Returns 1 when the surface was (re)allocated (the
    planes' addresses and pitches may have changed), 0 when kept, -1 when
    refused: a wrong size, a format the scaler does not list, a source
    outside 1..2048 pixels a side (or of odd size for YV12), or an empty
    viewport. */
NUV_PHOTON_API int PgConfigScalerChannel(PgVideoChannel_t* channel, PgScalerProps_t* props);

#ifdef __cplusplus
}
#endif

#endif
