#ifndef BEKITS_LOOPER_H
#define BEKITS_LOOPER_H

/* Application Kit: messages and the loopers that deliver them. A looper
   runs its message loop either on the thread that calls Run (the
   application) or on a thread of its own (windows). */

#include "Locker.h"

/* Four-character message codes. */
#define BEKITS_CODE(a, b, c, d) (uint32(a) << 24 | uint32(b) << 16 | uint32(c) << 8 | uint32(d))
enum : uint32 {
    B_QUIT_REQUESTED = BEKITS_CODE('_', 'Q', 'R', 'Q'),
    B_READY_TO_RUN = BEKITS_CODE('_', 'R', 'T', 'R')
};

class BEKITS_EXPORT BMessage {
  public:
    explicit BMessage(uint32 what = 0) : what(what) {}
    uint32 what;
};

class BEKITS_EXPORT BLooper {
  public:
    explicit BLooper(const char* name = nullptr);
    virtual ~BLooper();

    /* Queues a message for the loop; B_OK once queued. */
    status_t PostMessage(uint32 what);
    status_t PostMessage(BMessage* message);

    /* Starts the loop on a thread of its own and returns its id. */
    virtual thread_id Run();
    /* Ends the loop and deletes the looper. From another thread the caller
       holds the looper's lock, which Quit gives up before it waits for the
       loop to end. */
    virtual void Quit();

    /* The looper's lock; the loop holds it while it handles a message. */
    bool Lock();
    void Unlock();
    bool IsLocked() const;
    thread_id Thread() const;
    const char* Name() const;

    /* Whether a quit request is accepted; true unless overridden. */
    virtual bool QuitRequested();

  protected:
    /* Called on the loop's thread for each message. The default hands
       B_QUIT_REQUESTED to QuitRequested and quits when it agrees, and
       everything else to MessageReceived. */
    virtual void DispatchMessage(BMessage* message);
    virtual void MessageReceived(BMessage* message);

    /* The loop itself, on the calling thread, until Quit or an accepted
       quit request; the looper is not deleted. */
    void Loop();
    /* Asks Loop to end after the current message. */
    void EndLoop();
    /* The thread the loop runs on. */
    void SetThread(thread_id loopThread);
    /* False when there was no memory for the message queue. */
    bool TakesMessages() const { return queue != nullptr; }

  private:
    static int32 sLoop(void* looper);
    BMessage* NextMessage();

    struct Queue;
    Queue* queue;
    BLocker lock;
    thread_id thread;
    char name[32];
};

#endif
