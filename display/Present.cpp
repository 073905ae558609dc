#include "display/Present.h"

#include <cstdio>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "core/Hooks.h"
#include "core/Process.h"
#include "display/Backend.h"

Nuv_FramePacer& Nuv_ScreenPacer() {
    static Nuv_FramePacer pacer({Nuv_TimeValueMS, Nuv_TimeSleepMS});
    return pacer;
}

int32_t Nuv_ScreenDirectBlit(int32_t pace) {
    Nuv_FramePacer& pacer = Nuv_ScreenPacer();
    pacer.Start();
    if (!pacer.SkipPending() && Nuv_Screen && Nuv_Screen->backend) {
        Nuv_BackendBlit(Nuv_Screen->backend);
    }
    if (pace == 0) {
        return 0;
    }
    return pacer.EndFrame();
}

bool Nuv_ScreenRefusedInHook(const char* function) {
    if (!Nuv_Screen->backend || !Nuv_BackendOnInputThread(Nuv_Screen->backend)) {
        return false;
    }
    std::printf("%s: refused in a hook\n", function);
    return true;
}

void Nuv_ScreenFlip(void) {
    if (!Nuv_Screen || Nuv_ScreenRefusedInHook("Nuv_ScreenFlip")) {
        return;
    }
    if (Nuv_BackendCloseRequested()) {
        Nuv_EventVoidFunc quit = Nuv_HookRead(Nuv_EventQuit);
        if (!quit) {
            Nuv_ExitProcess(0);
        }
        quit();
    }
    Nuv_BackBufferDesc desc;
    Nuv_ScreenGetBackBuffer(&desc);
    const int32_t ahead = Nuv_ScreenDirectBlit(1);
    Nuv_ScreenReleaseBackBuffer();
    if (ahead > 0) {
        Nuv_ScreenPacer().Sleep(ahead);
    }
}
