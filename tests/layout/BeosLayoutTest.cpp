// The BeOS deliverable's thread record on 32-bit x86.
#include <csetjmp>

#include "beos/Thread.h"
#include "layout/Layout.h"

namespace {

TEST(Layout, BeosThreadRecord) {
    ExpectLayout(sizeof(Nuv_ThreadRecord), 4 + sizeof(sigjmp_buf) + 8,
                 {NUV_FIELD(Nuv_ThreadRecord, thread, 0), NUV_FIELD(Nuv_ThreadRecord, jumpbuf, 4),
                  NUV_FIELD(Nuv_ThreadRecord, func, 4 + sizeof(sigjmp_buf)),
                  NUV_FIELD(Nuv_ThreadRecord, arg, 8 + sizeof(sigjmp_buf))});
}

} // namespace
