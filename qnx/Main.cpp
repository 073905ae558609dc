// The entry point of the Photon deliverable. Photon may only be used from
// the thread that runs its event loop, so the process's first thread runs
// the loop for its whole life and the game runs on "MainThread", sending
// every screen operation to the loop as a synchronous request.

#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include <Pt.h>
#include <sys/neutrino.h>

#include "NuvLib/Core.h"
#include "NuvLib/QNX.h"
#include "core/Hooks.h"
#include "core/Process.h"
#include "core/ThreadTable.h"
#include "qnx/AppPath.h"
#include "qnx/Requests.h"

PtAppContext_t Nuv_App = nullptr;
int32_t Nuv_coid = 0;
pthread_t Nuv_msg_thread = 0;

namespace {

int32_t targc = 0;
char** targv = nullptr;
Nuv_GameMainFunc ourmain = nullptr;

void SetMsgThread(pthread_t thread) {
    __atomic_store_n(&Nuv_msg_thread, thread, __ATOMIC_RELAXED);
}

// The work of one request on the Photon thread, and its reply word.
int32_t Perform(const Nuv_Request& request) {
    auto arg = [&](int i) { return int32_t(request.arg[i]); };
    auto text = [&](int i) { return reinterpret_cast<const char*>(request.arg[i]); };
    auto lowByte = [](int32_t result) { return int32_t(uint8_t(result)); };
    switch (request.code) {
    case Nuv_RequestCreateScreen:
        return Nuv_PhScreenCreate(text(0), arg(1), arg(2), arg(3));
    case Nuv_RequestCloseScreen:
        Nuv_PhScreenClose();
        return 0;
    case Nuv_RequestShow:
        return lowByte(Nuv_PhScreenShow());
    case Nuv_RequestHide:
        return lowByte(Nuv_PhScreenHide());
    case Nuv_RequestFlip:
        return Nuv_PhScreenFlip();
    case Nuv_RequestSetColorList:
        Nuv_PhScreenSetColorList(arg(0));
        return 0;
    case Nuv_RequestFullscreenOn:
        return lowByte(Nuv_PhScreenSetFullscreen(1));
    case Nuv_RequestFullscreenOff:
        return lowByte(Nuv_PhScreenSetFullscreen(0));
    case Nuv_RequestSetScale:
        Nuv_PhScreenSetScale(arg(0));
        return 0;
    case Nuv_RequestSetTitle:
        Nuv_PhScreenSetTitle(text(0));
        return 0;
    case Nuv_RequestGetPosition:
        return Nuv_PhScreenGetPosition();
    case Nuv_RequestSetPosition:
        return lowByte(Nuv_PhScreenSetPosition(arg(0), arg(1)));
    case Nuv_RequestSetCursorPos:
        return Nuv_PhScreenSetCursorPos(arg(0), arg(1));
    case Nuv_RequestShowCursor:
        return Nuv_PhScreenShowCursor(arg(0)) != 0 ? 1 : 0;
    default:
        return 0;
    }
}

// A message shorter than a request carries no request.
bool IsRequest(const void* message, size_t size) {
    if (message == nullptr || size < sizeof(Nuv_Request))
        return false;
    auto code = static_cast<const Nuv_Request*>(message)->code;
    return code >= 0 && code < Nuv_RequestCount;
}

} // namespace

bool Nuv_IsPhotonThread() {
    return pthread_equal(__atomic_load_n(&Nuv_msg_thread, __ATOMIC_RELAXED), pthread_self());
}

int32_t Nuv_SendRequest(int32_t code, intptr_t arg0, intptr_t arg1, intptr_t arg2, intptr_t arg3) {
    Nuv_Request request{code, {arg0, arg1, arg2, arg3}};
    if (Nuv_IsPhotonThread())
        return code >= 0 && code < Nuv_RequestCount ? Perform(request) : 0;
    int32_t reply = 0;
    // A failed send leaves the reply as it was: 0.
    MsgSend(Nuv_coid, &request, sizeof request, &reply, sizeof reply);
    return reply;
}

int32_t Nuv_msg_handler(void*, int rcvid, void* message, size_t size) {
    SetMsgThread(pthread_self());
    int32_t reply = 0;
    if (IsRequest(message, size))
        reply = Perform(*static_cast<const Nuv_Request*>(message));
    return MsgReply(rcvid, 0, &reply, sizeof reply);
}

int32_t Nuv_MainTask(void*) {
    struct _Ph_ctrl* connection = PhReattach(nullptr);
    if (connection != nullptr)
        Nuv_coid = connection->coid;
    return ourmain(targc, targv);
}

int Nuv_Main(int argc, char** argv, Nuv_GameMainFunc gameMain) {
    targc = argc;
    targv = argv;
    ourmain = gameMain;
    // Recorded now, before the game can change the current directory, so
    // that a relative program path resolves against the one it started in.
    Nuv_RecordAppPath();
    int appArgc = argc;
    if (PtAppInit(&Nuv_App, &appArgc, argv, 0, nullptr) == nullptr)
        Nuv_Debugger("Could not create main window.");
    PtAppAddInput(Nuv_App, getpid(), Nuv_msg_handler, nullptr);
    SetMsgThread(pthread_self());
    // This thread runs every hook.
    Nuv_HookThreadScope hooks;
    Nuv_ThreadHandle game = Nuv_ThreadSpawn(Nuv_MainTask, "MainThread", nullptr);
    // Without the game's thread nothing would ever end the loop.
    if (game == 0)
        Nuv_ExitProcess(1);
    // Nobody holds its handle to wait for it.
    Nuv_ThreadDetach(game);
    PtMainLoop();
    return 0;
}
