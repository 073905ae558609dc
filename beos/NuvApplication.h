#ifndef NUV_BEOS_NUVAPPLICATION_H
#define NUV_BEOS_NUVAPPLICATION_H

#include <Application.h>

#include "NuvLib/Core.h"

/* The process's application object. Its message loop runs on the thread
   that called Nuv_Main; the game's main function runs on the library
   thread "Main Thread", and the application quits once the last library
   thread has ended. */
class Nuv_Application : public BApplication {
  public:
    explicit Nuv_Application(const char* signature);
    ~Nuv_Application() override;
    /* Accepted once quitAllowed is set; until then the request goes on to
       the game window, if there is one, and the application stays. */
    bool QuitRequested() override;
    /* Starts "Main Thread". */
    void ReadyToRun() override;

    /* Thread entry: app is the Nuv_Application. */
    static int32_t sThread(void* app);
    /* Runs the game's main function and returns its result. */
    int32_t Thread();
    /* On "Main Thread" as it ends, by returning or through Nuv_ThreadExit:
       closes a screen the game left open. */
    static void GameEnded();

    Nuv_GameMainFunc gameMain;
    /* False while library threads run; set when the last one ends. */
    int32_t quitAllowed;
};

#endif
