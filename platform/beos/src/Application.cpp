// Application Kit: loopers, the application and windows.

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <unistd.h>

#include "Application.h"
#include "Layer.h"
#include "Window.h"
#include "platform/desktop/Desktop.h"

BApplication* be_app = nullptr;

struct BLooper::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<BMessage*> messages;
    bool ending = false;
    bool deleteWhenEnded = false;
};

// Without memory for its queue a looper takes no message and its loop ends
// at once.
BLooper::BLooper(const char* name)
    : queue(bekits::NoThrow<Queue*>(nullptr, [] { return new Queue; })), lock(name), thread(-1) {
    std::snprintf(this->name, sizeof this->name, "%s", name != nullptr ? name : "");
}

BLooper::~BLooper() {
    if (queue == nullptr)
        return;
    for (BMessage* message : queue->messages)
        delete message;
    delete queue;
}

status_t BLooper::PostMessage(uint32 what) {
    auto* message = new (std::nothrow) BMessage(what);
    return message != nullptr ? PostMessage(message) : B_NO_MEMORY;
}

status_t BLooper::PostMessage(BMessage* message) {
    if (queue != nullptr) {
        std::lock_guard<std::mutex> hold(queue->mutex);
        if (bekits::NoThrow(false, [&] {
                queue->messages.push_back(message);
                return true;
            })) {
            queue->changed.notify_one();
            return B_OK;
        }
    }
    delete message;
    return B_NO_MEMORY;
}

int32 BLooper::sLoop(void* looper) {
    auto* self = static_cast<BLooper*>(looper);
    self->Loop();
    bool deleteSelf = false;
    if (self->queue != nullptr) {
        std::lock_guard<std::mutex> hold(self->queue->mutex);
        deleteSelf = self->queue->deleteWhenEnded;
    }
    if (deleteSelf)
        delete self;
    return 0;
}

thread_id BLooper::Run() {
    thread_id id = spawn_thread(sLoop, name, B_NORMAL_PRIORITY, this);
    if (id < 0)
        return id;
    SetThread(id);
    resume_thread(id);
    return id;
}

void BLooper::Quit() {
    thread_id loop = Thread();
    if (loop >= 0 && loop == find_thread(nullptr) && queue != nullptr) {
        std::lock_guard<std::mutex> hold(queue->mutex);
        queue->deleteWhenEnded = true;
        queue->ending = true;
        return;
    }
    EndLoop();
    if (IsLocked())
        Unlock();
    if (loop >= 0)
        wait_for_thread(loop, nullptr);
    delete this;
}

bool BLooper::Lock() {
    return lock.Lock();
}

void BLooper::Unlock() {
    lock.Unlock();
}

bool BLooper::IsLocked() const {
    return lock.IsLocked();
}

thread_id BLooper::Thread() const {
    return __atomic_load_n(&thread, __ATOMIC_ACQUIRE);
}

void BLooper::SetThread(thread_id loopThread) {
    __atomic_store_n(&thread, loopThread, __ATOMIC_RELEASE);
}

const char* BLooper::Name() const {
    return name;
}

void BLooper::DispatchMessage(BMessage* message) {
    if (message->what == B_QUIT_REQUESTED) {
        if (QuitRequested())
            Quit();
        return;
    }
    MessageReceived(message);
}

void BLooper::MessageReceived(BMessage*) {}

bool BLooper::QuitRequested() {
    return true;
}

BMessage* BLooper::NextMessage() {
    if (queue == nullptr)
        return nullptr;
    std::unique_lock<std::mutex> hold(queue->mutex);
    queue->changed.wait(hold, [&] { return queue->ending || !queue->messages.empty(); });
    if (queue->ending)
        return nullptr;
    BMessage* message = queue->messages.front();
    queue->messages.pop_front();
    return message;
}

void BLooper::Loop() {
    while (BMessage* message = NextMessage()) {
        Lock();
        DispatchMessage(message);
        Unlock();
        delete message;
    }
}

void BLooper::EndLoop() {
    if (queue == nullptr)
        return;
    std::lock_guard<std::mutex> hold(queue->mutex);
    queue->ending = true;
    queue->changed.notify_all();
}

BApplication::BApplication(const char* signature)
    : BLooper("BApplication"), windowLock("app windows"), windows(20), cursorHidden(0) {
    std::snprintf(this->signature, sizeof this->signature, "%s", signature);
    if (be_app != nullptr)
        debugger("There can be only one BApplication");
    be_app = this;
}

BApplication::~BApplication() {
    if (be_app == this)
        be_app = nullptr;
}

thread_id BApplication::Run() {
    thread_id self = find_thread(nullptr);
    SetThread(self);
    // On the loop's thread under the loop's lock, like a message.
    Lock();
    ReadyToRun();
    Unlock();
    Loop();
    return self;
}

void BApplication::Quit() {
    EndLoop();
}

void BApplication::ReadyToRun() {}

bool BApplication::QuitRequested() {
    return true;
}

BWindow* BApplication::WindowAt(int32 index) const {
    windowLock.Lock();
    auto* window = static_cast<BWindow*>(windows.ItemAt(index));
    windowLock.Unlock();
    return window;
}

int32 BApplication::CountWindows() const {
    windowLock.Lock();
    int32 count = windows.CountItems();
    windowLock.Unlock();
    return count;
}

void BApplication::AddWindow(BWindow* window) {
    windowLock.Lock();
    windows.AddItem(window);
    windowLock.Unlock();
}

void BApplication::RemoveWindow(BWindow* window) {
    windowLock.Lock();
    windows.RemoveItem(window);
    windowLock.Unlock();
}

namespace {

// The desktop shows the pointer while no hide is outstanding. Read and set
// under the desktop's lock, so that the last change sets the final state.
void ShowPointerAsCounted(const BApplication* app) {
    nuv_desktop::LockGuard desktop;
    nuv_desktop::SetPointerVisible(!app->IsCursorHidden());
}

} // namespace

void BApplication::HideCursor() {
    atomic_add(&cursorHidden, 1);
    ShowPointerAsCounted(this);
}

void BApplication::ShowCursor() {
    atomic_add(&cursorHidden, -1);
    ShowPointerAsCounted(this);
}

bool BApplication::IsCursorHidden() const {
    return __atomic_load_n(&cursorHidden, __ATOMIC_RELAXED) > 0;
}

status_t BApplication::GetAppInfo(app_info* info) const {
    if (info == nullptr)
        return B_BAD_VALUE;
    if (!bekits::AppPath(info->ref.path, sizeof info->ref.path))
        return B_ENTRY_NOT_FOUND;
    info->ref.PathChanged();
    info->thread = Thread();
    info->team = team_id(getpid());
    info->port = -1;
    info->flags = B_MULTIPLE_LAUNCH;
    std::snprintf(info->signature, sizeof info->signature, "%s", signature);
    return B_OK;
}
