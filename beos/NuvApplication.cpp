#include <Application.h>
#include <StorageDefs.h>
#include <Window.h>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "beos/NuvApplication.h"
#include "core/AppPath.h"
#include "core/Process.h"

namespace {

const char* const wc_sig = "application/x-vnd.test";

int targc = 0;
char** targv = nullptr;
// What the game's main function returned; Nuv_Main hands it back.
int32_t gameResult = 0;
// Set when "Main Thread" could not start: Nuv_Main reports a failure.
bool launchFailed = false;

} // namespace

Nuv_Application::Nuv_Application(const char* signature)
    : BApplication(signature), gameMain(nullptr), quitAllowed(0) {}

Nuv_Application::~Nuv_Application() {}

bool Nuv_Application::QuitRequested() {
    if (quitAllowed)
        return true;
    if (BWindow* window = WindowAt(0))
        window->PostMessage(B_QUIT_REQUESTED);
    return false;
}

void Nuv_Application::ReadyToRun() {
    if (Nuv_ThreadSpawn(sThread, "Main Thread", this) != 0)
        return;
    std::printf("ACK! Couldn't launch Main Thread\n");
    launchFailed = true;
    quitAllowed = 1;
    PostMessage(B_QUIT_REQUESTED);
}

int32_t Nuv_Application::sThread(void* app) {
    return static_cast<Nuv_Application*>(app)->Thread();
}

int32_t Nuv_Application::Thread() {
    // Read by Nuv_Main after the loop ends, which is after this thread has
    // left the thread list.
    gameResult = gameMain(targc, targv);
    return gameResult;
}

void Nuv_Application::GameEnded() {
    // A screen left open would keep its threads, and so the application,
    // alive for ever.
    if (Nuv_Screen)
        Nuv_ScreenClose();
}

// The game's result is returned once the application has quit; 0 when the
// game left through Nuv_ThreadExit, 1 when it could not be started.
int Nuv_Main(int argc, char** argv, Nuv_GameMainFunc gameMain) {
    targc = argc;
    targv = argv;
    auto* app = new (std::nothrow) Nuv_Application(wc_sig);
    if (!app) {
        std::printf("ACK! Couldn't create the application\n");
        return 1;
    }
    // Room for any path Nuv_GetAppPath hands out (it refuses longer ones),
    // not the 200 bytes a long path would run past.
    char path[Nuv_PathSize];
    if (!Nuv_GetAppPath(path)) {
        std::printf("ACK! Couldn't find path!");
        Nuv_ExitProcess(1);
    }
    // Cut at the last '/': /boot/apps/Game/game gives /boot/apps/Game, and
    // a file in the root gives "", which chdir refuses.
    std::size_t last = std::strlen(path);
    if (last > 0)
        --last;
    while (last > 0 && path[last] != '/')
        --last;
    path[last] = '\0';
    if (chdir(path) != 0) {
        // Ignored: the game runs in the directory it was started in.
    }
    app->gameMain = gameMain;
    app->Run();
    if (be_app != nullptr)
        delete be_app;
    return launchFailed ? 1 : gameResult;
}
