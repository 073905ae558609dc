// The BeOS deliverable's thread record on 32-bit x86.

#include "beos/Thread.h"
#include "layout/Layout.h"

namespace {

TEST(Layout, BeosThreadRecord) {
    ExpectThreadRecordLayout<Nuv_ThreadRecord>();
}

} // namespace
