// The QNX deliverable's records on 32-bit x86: its screen record's own
// tail, the request message the game's thread sends to the Photon thread,
// and the thread record.
#include <NuvLib.h>

#include "layout/Layout.h"
#include "qnx/Requests.h"
#include "qnx/Thread.h"

namespace {

TEST(Layout, QnxScreenRecord) {
    ExpectLayout(
        offsetof(Nuv_ScreenDesc, channel), 1788,
        {NUV_FIELD(Nuv_ScreenDesc, title, 68), NUV_FIELD(Nuv_ScreenDesc, pal32, 72),
         NUV_FIELD(Nuv_ScreenDesc, chroma, 1096), NUV_FIELD(Nuv_ScreenDesc, pal16, 1100),
         NUV_FIELD(Nuv_ScreenDesc, locked, 1612), NUV_FIELD(Nuv_ScreenDesc, region, 1616),
         NUV_FIELD(Nuv_ScreenDesc, clipregion, 1620), NUV_FIELD(Nuv_ScreenDesc, scale, 1624),
         NUV_FIELD(Nuv_ScreenDesc, d_scale, 1628), NUV_FIELD(Nuv_ScreenDesc, overlay, 1632),
         NUV_FIELD(Nuv_ScreenDesc, chromakey, 1636), NUV_FIELD(Nuv_ScreenDesc, scalerprops, 1640)});
}

TEST(Layout, QnxRequestIsFiveWords) {
    ExpectLayout(sizeof(Nuv_Request), 20,
                 {NUV_FIELD(Nuv_Request, code, 0), NUV_FIELD(Nuv_Request, arg, 4)});
    EXPECT_EQ(sizeof(Nuv_Request::arg[0]), 4u);
}

TEST(Layout, QnxThreadRecord) {
    ExpectThreadRecordLayout<Nuv_ThreadRecord>();
}

} // namespace
