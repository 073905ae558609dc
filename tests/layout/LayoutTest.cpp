// The records a game reads, as laid out for Linux and BeOS on 32-bit x86.
#include <NuvLib.h>

#include "layout/Layout.h"

namespace {

TEST(Layout, ScreenRecordOfLinuxAndBeOS) {
    ExpectLayout(
        sizeof(Nuv_ScreenDesc), 2416,
        {NUV_FIELD(Nuv_ScreenDesc, buffer, 0),        NUV_FIELD(Nuv_ScreenDesc, width, 4),
         NUV_FIELD(Nuv_ScreenDesc, height, 8),        NUV_FIELD(Nuv_ScreenDesc, pitch, 12),
         NUV_FIELD(Nuv_ScreenDesc, depth, 16),        NUV_FIELD(Nuv_ScreenDesc, d_buffer, 20),
         NUV_FIELD(Nuv_ScreenDesc, d_width, 24),      NUV_FIELD(Nuv_ScreenDesc, d_height, 28),
         NUV_FIELD(Nuv_ScreenDesc, d_pitch, 32),      NUV_FIELD(Nuv_ScreenDesc, d_depth, 36),
         NUV_FIELD(Nuv_ScreenDesc, backend, 40),      NUV_FIELD(Nuv_ScreenDesc, mousex, 44),
         NUV_FIELD(Nuv_ScreenDesc, mousey, 48),       NUV_FIELD(Nuv_ScreenDesc, cursor, 52),
         NUV_FIELD(Nuv_ScreenDesc, mode, 56),         NUV_FIELD(Nuv_ScreenDesc, posx, 60),
         NUV_FIELD(Nuv_ScreenDesc, posy, 64),         NUV_FIELD(Nuv_ScreenDesc, title, 68),
         NUV_FIELD(Nuv_ScreenDesc, pal32, 72),        NUV_FIELD(Nuv_ScreenDesc, pal16, 1096),
         NUV_FIELD(Nuv_ScreenDesc, pal15, 1608),      NUV_FIELD(Nuv_ScreenDesc, pal8, 2120),
         NUV_FIELD(Nuv_ScreenDesc, bitmaplock, 2376), NUV_FIELD(Nuv_ScreenDesc, startblit, 2380),
         NUV_FIELD(Nuv_ScreenDesc, blitdone, 2384),   NUV_FIELD(Nuv_ScreenDesc, blitthread, 2388),
         NUV_FIELD(Nuv_ScreenDesc, locked, 2392),     NUV_FIELD(Nuv_ScreenDesc, blitrunning, 2396),
         NUV_FIELD(Nuv_ScreenDesc, region, 2400),     NUV_FIELD(Nuv_ScreenDesc, clipregion, 2404),
         NUV_FIELD(Nuv_ScreenDesc, scale, 2408),      NUV_FIELD(Nuv_ScreenDesc, d_scale, 2412)});
}

TEST(Layout, BackBufferRecordIsTheScreenRecordsHead) {
    ExpectLayout(sizeof(Nuv_BackBufferDesc), 20,
                 {NUV_FIELD(Nuv_BackBufferDesc, buffer, 0), NUV_FIELD(Nuv_BackBufferDesc, width, 4),
                  NUV_FIELD(Nuv_BackBufferDesc, height, 8),
                  NUV_FIELD(Nuv_BackBufferDesc, pitch, 12),
                  NUV_FIELD(Nuv_BackBufferDesc, depth, 16)});
}

TEST(Layout, SoundBufferRecord) {
    ExpectLayout(sizeof(Nuv_SoundBuffer), 20,
                 {NUV_FIELD(Nuv_SoundBuffer, rate, 0), NUV_FIELD(Nuv_SoundBuffer, channels, 4),
                  NUV_FIELD(Nuv_SoundBuffer, bits, 8), NUV_FIELD(Nuv_SoundBuffer, size, 12),
                  NUV_FIELD(Nuv_SoundBuffer, data, 16)});
}

TEST(Layout, RectangleAndColourEntry) {
    ExpectLayout(sizeof(Nuv_RectStruct), 16,
                 {NUV_FIELD(Nuv_RectStruct, left, 0), NUV_FIELD(Nuv_RectStruct, top, 4),
                  NUV_FIELD(Nuv_RectStruct, right, 8), NUV_FIELD(Nuv_RectStruct, bottom, 12)});
    ExpectLayout(sizeof(Nuv_ColorEntry), 12,
                 {NUV_FIELD(Nuv_ColorEntry, red, 0), NUV_FIELD(Nuv_ColorEntry, green, 4),
                  NUV_FIELD(Nuv_ColorEntry, blue, 8)});
}

} // namespace
