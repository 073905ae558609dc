// The records a Photon program reads, filled as the references describe
// them: the callback's reason, the window event's region and size, the
// event's collecting region, the pointer and key data. The program is the
// C one of Documented.c, written from the references alone.

#include <gtest/gtest.h>

#include <cstdio>

#include <Pt.h>
#include <photon/Control.h>
#include <photon/ScreenControl.h>

#include "photon/Documented.h"
#include "support/ChildProcess.h"

namespace {

TEST(PhotonRecords, CallbacksGetTheDocumentedMembers) {
    auto child = nuv_test::RunInChild([] {
        int argc = 0;
        PtAppInit(nullptr, &argc, nullptr, 0, nullptr);
        PhCtlSetDesktopSize(64, 48);
        if (DocumentedWindow() == nullptr)
            return 3;
        PhCtlWindowEvent(Ph_WM_FOCUS, 0, 0, 0);
        PhCtlKey('q', 'Q', Pk_KF_Key_Down | Pk_KF_Cap_Valid | Pk_KF_Sym_Valid);
        PhCtlPointerMove(20, 20);
        PhCtlButton(Ph_BUTTON_SELECT, 1);
        PhCtlQuitLoop();
        PtMainLoop();
        const DocumentedSeen& s = documentedSeen;
        std::printf("window %s flag %ld rid %s width %ld\n",
                    s.windowReason == Pt_CB_WINDOW ? "Pt_CB_WINDOW" : "?", s.windowFlag,
                    s.windowRid == s.ownRid ? "own" : "other", s.windowWidth);
        std::printf("raw %s collector %s clicks %ld buttons %lx key %c flags %lx\n",
                    s.rawReason == Pt_CB_RAW ? "Pt_CB_RAW" : "?",
                    s.collectorRid == s.ownRid ? "own" : "other", s.clicks, s.buttons,
                    char(s.keyCap), s.keyFlags);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    char want[256];
    std::snprintf(want, sizeof want,
                  "window Pt_CB_WINDOW flag %d rid own width 40\n"
                  "raw Pt_CB_RAW collector own clicks 1 buttons %x key q flags %x\n",
                  Ph_WM_FOCUS, Ph_BUTTON_SELECT,
                  Pk_KF_Key_Down | Pk_KF_Cap_Valid | Pk_KF_Sym_Valid);
    EXPECT_EQ(child.out, want);
}

} // namespace
