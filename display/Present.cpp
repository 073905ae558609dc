#include "display/Present.h"

#include <cstdio>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "display/Backend.h"
#include "display/ScreenCommon.h"

Nuv_FramePacer& Nuv_ScreenPacer() {
    static Nuv_FramePacer pacer({Nuv_TimeValueMS, Nuv_TimeSleepMS});
    return pacer;
}

int32_t Nuv_ScreenDirectBlit(int32_t pace) {
    Nuv_FramePacer& pacer = Nuv_ScreenPacer();
    pacer.Start();
    if (Nuv_Screen) {
        Nuv_ScreenTakeHookRects(Nuv_Screen->region);
    }
    if (!pacer.SkipPending() && Nuv_Screen && Nuv_Screen->backend) {
        Nuv_BackendBlit(Nuv_Screen->backend);
    }
    if (pace == 0) {
        return 0;
    }
    return pacer.EndFrame();
}

void Nuv_ScreenFlip(void) {
    if (!Nuv_Screen || Nuv_ScreenRefusedInHook("Nuv_ScreenFlip")) {
        return;
    }
    Nuv_ScreenQuitStep(Nuv_BackendCloseRequested());
    // The quit hook may have closed the screen.
    if (!Nuv_Screen) {
        return;
    }
    Nuv_BackBufferDesc desc;
    Nuv_ScreenGetBackBuffer(&desc);
    const int32_t ahead = Nuv_ScreenDirectBlit(1);
    Nuv_ScreenReleaseBackBuffer();
    if (ahead > 0) {
        Nuv_ScreenPacer().Sleep(ahead);
    }
}
