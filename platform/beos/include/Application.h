#ifndef BEKITS_APPLICATION_H
#define BEKITS_APPLICATION_H

/* Application Kit: the process's application object, whose message loop
   runs on the thread that calls Run. */

#include "Entry.h"
#include "List.h"
#include "Looper.h"
#include "Roster.h"

class BWindow;

class BEKITS_EXPORT BApplication : public BLooper {
  public:
    explicit BApplication(const char* signature);
    virtual ~BApplication();

    /* The message loop on the calling thread: ReadyToRun once, then the
       messages until a quit request is accepted. Returns the loop's
       thread id. */
    thread_id Run() override;
    /* Ends the loop from any thread; the object is not deleted. */
    void Quit() override;
    virtual void ReadyToRun();

    /* The application's windows, in the order they were made. */
    BWindow* WindowAt(int32 index) const;
    int32 CountWindows() const;

    void HideCursor();
    void ShowCursor();
    bool IsCursorHidden() const;

    status_t GetAppInfo(app_info* info) const;
    bool QuitRequested() override;

  private:
    friend class BWindow;
    void AddWindow(BWindow* window);
    void RemoveWindow(BWindow* window);

    mutable BLocker windowLock;
    BList windows;
    int32 cursorHidden;
    char signature[B_MIME_TYPE_LENGTH];
};

/* The application object, or null while there is none. */
BEKITS_EXPORT extern BApplication* be_app;

#endif
