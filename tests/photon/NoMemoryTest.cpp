// Memory that runs out inside any layer call: the call reports failure as
// the documented call does, and nothing is thrown out of the layer. A
// Photon program makes the calls of every part of the layer in a child,
// once with the Nth allocation failing for each N.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include <Pt.h>
#include <photon/Control.h>
#include <photon/ScreenControl.h>
#include <process.h>
#include <sys/asoundlib.h>
#include <sys/neutrino.h>

#include "support/AllocationSweep.h"
#include "PcmParams.h"
#include "support/ChildProcess.h"
#include "support/FailingAlloc.h"
#include "support/TempDir.h"

namespace {

// The layer's allocations: its own, the C++ library's on its behalf, the
// desktop's; not alsa-lib's, whose failures are its own affair.
bool Layers(const Dl_info& caller) {
    const char* name = caller.dli_fname ? caller.dli_fname : "";
    return std::strstr(name, "NuvPhoton") || std::strstr(name, "NuvDesktop") ||
           std::strstr(name, "libstdc++");
}

long failAt = 0;
int coid = 0;

int Replier(void*, int rcvid, void* message, size_t size) {
    int word = message && size >= sizeof word ? *static_cast<int*>(message) : 0;
    MsgReply(rcvid, 0, &word, sizeof word);
    return Pt_HALT;
}

int EventHandler(PtWidget_t*, void*, PtCallbackInfo_t*) {
    return Pt_CONTINUE;
}

// Sends once the loop runs, then ends it.
void* Sender(void*) {
    int word = 7, reply = 0;
    MsgSend(coid, &word, sizeof word, &reply, sizeof reply);
    PhCtlQuitLoop();
    return nullptr;
}

int Steps() {
    int argc = 0;
    if (PtAppInit(nullptr, &argc, nullptr, 0, nullptr) == nullptr)
        return 3;
    PhCtlSetDesktopSize(64, 48);
    coid = PhReattach(nullptr)->coid;
    std::printf("start\n");
    nuv_test::FailAllocation(failAt, Layers);

    PtAppAddInput(nullptr, getpid(), Replier, nullptr);
    const PhDim_t dim = {32, 16};
    const PtArg_t args[] = {
        {Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
        {Pt_ARG_WINDOW_TITLE, reinterpret_cast<long>("a title long enough"), 0}};
    PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, 2, args);
    PtRealizeWidget(w);
    PtSetResources(w, 2, args);
    PtAddEventHandler(w, Ph_EV_KEY | Ph_EV_EXPOSE, EventHandler, nullptr);
    PtAddCallback(w, Pt_CB_WINDOW, EventHandler, nullptr);
    PgSetRegion(PtWidgetRid(w));
    PgColor_t palette[256] = {};
    PgSetPalette(palette, 0, 0, 256, 0, 0);
    uint8_t image[16 * 16] = {};
    const PhPoint_t at = {0, 0};
    const PhDim_t size = {16, 16};
    PgDrawImagemx(image, Pg_IMAGE_PALETTE_BYTE, &at, &size, 16, 0);
    PgSetFillColor(PgGetOverlayChromaColor());
    PgDrawIRect(0, 0, 31, 15, Pg_DRAW_FILL);
    PgFlush();
    PgVideoChannel_t* channel = PgCreateVideoChannel(Pg_VIDEO_CHANNEL_SCALER, 0);
    PgScalerProps_t props;
    std::memset(&props, 0, sizeof props);
    props.size = sizeof props;
    props.format = Pg_VIDEO_FORMAT_RGB565;
    props.flags = Pg_SCALER_PROP_SCALER_ENABLE | Pg_SCALER_PROP_CHROMA_ENABLE;
    props.viewport = {{0, 0}, {31, 15}};
    props.src_dim = {16, 8};
    PgConfigScalerChannel(channel, &props);
    const PhRect_t damage = {{0, 0}, {3, 3}};
    PhCtlKey('a', 'a', Pk_KF_Key_Down | Pk_KF_Cap_Valid);
    PhCtlExpose(&damage, 1);
    PhCtlPointerMove(3, 4);
    PhCtlButton(Ph_BUTTON_SELECT, 1);
    PhCtlWindowEvent(Ph_WM_FOCUS, 0, 0, 0);
    PhCtlWmEvent(2, 0);
    PhCtlFailCall("a call name longer than the short-string buffer", 0);
    uint32_t screen[64 * 48];
    PhCtlReadScreen(screen, 64, 48);
    char path[PATH_MAX];
    _cmdname(path);

    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open_preferred(&pcm, nullptr, nullptr, SND_PCM_OPEN_PLAYBACK) == 0) {
        snd_pcm_channel_params_t params = photon_test::PlaybackParams(2);
        snd_pcm_plugin_params(pcm, &params);
        snd_pcm_plugin_prepare(pcm, SND_PCM_CHANNEL_PLAYBACK);
        static const char block[2048] = {};
        snd_pcm_plugin_write(pcm, block, sizeof block);
        snd_pcm_channel_status_t status;
        std::memset(&status, 0, sizeof status);
        status.channel = SND_PCM_CHANNEL_PLAYBACK;
        snd_pcm_plugin_status(pcm, &status);
        snd_pcm_plugin_flush(pcm, SND_PCM_CHANNEL_PLAYBACK);
        snd_pcm_close(pcm);
    }

    pthread_t sender;
    if (pthread_create(&sender, nullptr, Sender, nullptr) == 0) {
        PtMainLoop();
        pthread_join(sender, nullptr);
    }
    PtDestroyWidget(w);
    PgDestroyVideoChannel(channel);
    return nuv_test::SweepDone();
}

// An exception out of the layer shows as status 9.
int Program() {
    try {
        return Steps();
    } catch (...) {
        std::printf("thrown out of the layer\n");
        return 9;
    }
}

TEST(PhotonNoMemory, EveryCallSurvivesAnyFailedAllocation) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    nuv_test::TempDir home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
    setenv("HOME", home.path().c_str(), 1);
    nuv_test::SweepAllocations(failAt, Program);
}

} // namespace
