// The application context, the event loop and the process's message
// channel. One queue holds both the messages that senders wait on and the
// events the control interface posts; the loop serves them one at a time.

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

#include "photon/Control.h"
#include "photon/Neutrino.h"
#include "photon/Draw.h"
#include "photon/Photon.h"
#include "platform/photon/Layer.h"
#include "platform/photon/Screen.h"

struct PtAppContext {
    int unused;
};

struct PtInputId {
    int unused;
};

namespace nuv_photon {
namespace {

// The one connection to the process's channel.
constexpr int kChannelCoid = 3;

// A message waiting in the queue or in its handler, until it is answered.
struct Pending {
    std::vector<unsigned char> message;
    bool hasMessage;
    void* reply;
    size_t replyBytes;
    long status = -1;
    int error = 0; // errno for the sender when status is -1 without a reply
    bool answered = false;
};

struct Item {
    Pending* message; // null for an event
    void (*fn)(void*);
    void* arg;
};

struct Layer {
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable answered;
    std::deque<Item> queue;
    std::map<int, Pending*> inService; // by receive id
    int lastRcvid = 0;
    bool initialised = false;
    bool quit = false;
    pthread_t loopThread{};
    PtInputCallbackProc_t handler = nullptr;
    void* handlerData = nullptr;
    PhCtlMessageObserver observer = nullptr;
    void* observerUser = nullptr;
    long sends = 0;
    std::map<std::string, int> failures;
    bool cmdnameSet = false;
    std::string cmdname;
};

// Never destroyed: threads of the game may still send when the process
// ends.
Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}

PtAppContext context;
PtWidget applicationWidget;
PtInputId inputId;
PhConnection_t connection{kChannelCoid};

void Answer(Layer& layer, Pending* pending) {
    pending->answered = true;
    layer.answered.notify_all();
}

void Serve(Layer& layer, Pending* pending) {
    std::unique_lock<std::mutex> hold(layer.mutex);
    int rcvid = ++layer.lastRcvid;
    if (rcvid <= 0)
        rcvid = layer.lastRcvid = 1;
    layer.inService[rcvid] = pending;
    PtInputCallbackProc_t handler = layer.handler;
    void* data = layer.handlerData;
    PhCtlMessageObserver observer = layer.observer;
    void* observerUser = layer.observerUser;
    hold.unlock();

    void* message = pending->hasMessage ? pending->message.data() : nullptr;
    size_t size = pending->message.size();
    if (observer != nullptr)
        observer(message, size, observerUser);
    if (handler != nullptr)
        handler(data, rcvid, message, size);

    hold.lock();
    // A message nobody replied to must not keep its sender waiting.
    auto left = layer.inService.find(rcvid);
    if (left != layer.inService.end()) {
        layer.inService.erase(left);
        pending->error = ENOSYS;
        Answer(layer, pending);
    }
}

} // namespace

bool Fails(const char* call) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    auto it = layer.failures.find(call);
    if (it == layer.failures.end() || it->second <= 0)
        return false;
    --it->second;
    return true;
}

bool OnLoopThread() {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    return layer.initialised && pthread_equal(layer.loopThread, pthread_self());
}

} // namespace nuv_photon

using namespace nuv_photon;

PtWidget_t* PtAppInit(PtAppContext_t* app, int*, char**, int, const PtArg_t*) {
    if (Fails("PtAppInit"))
        return nullptr;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.initialised = true;
    layer.loopThread = pthread_self();
    if (app != nullptr)
        *app = &context;
    return &applicationWidget;
}

PtInputId_t* PtAppAddInput(PtAppContext_t app, pid_t pid, PtInputCallbackProc_t handler,
                           void* data) {
    if (Fails("PtAppAddInput") || app != &context || pid != getpid() || handler == nullptr)
        return nullptr;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.handler = handler;
    layer.handlerData = data;
    return &inputId;
}

void PtMainLoop(void) {
    Layer& layer = TheLayer();
    std::unique_lock<std::mutex> hold(layer.mutex);
    layer.loopThread = pthread_self();
    for (;;) {
        layer.queued.wait(hold, [&] { return !layer.queue.empty() || layer.quit; });
        if (layer.queue.empty()) {
            layer.quit = false;
            return;
        }
        Item item = layer.queue.front();
        layer.queue.pop_front();
        hold.unlock();
        if (item.message != nullptr)
            Serve(layer, item.message);
        else
            item.fn(item.arg);
        // As Photon's loop does, what was drawn reaches the windows once
        // the item is served.
        PgFlush();
        hold.lock();
    }
}

PhConnection_t* PhReattach(void* reserved) {
    if (Fails("PhReattach") || reserved != nullptr)
        return nullptr;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    return layer.initialised ? &connection : nullptr;
}

int MsgSend(int coid, const void* smsg, size_t sbytes, void* rmsg, size_t rbytes) {
    Layer& layer = TheLayer();
    {
        std::lock_guard<std::mutex> hold(layer.mutex);
        ++layer.sends;
    }
    if (Fails("MsgSend")) {
        errno = EIO;
        return -1;
    }
    std::unique_lock<std::mutex> hold(layer.mutex);
    if (!layer.initialised || coid != kChannelCoid) {
        errno = EBADF;
        return -1;
    }
    if (pthread_equal(layer.loopThread, pthread_self())) {
        errno = EDEADLK;
        return -1;
    }
    Pending pending;
    pending.hasMessage = smsg != nullptr;
    if (smsg != nullptr) {
        auto* bytes = static_cast<const unsigned char*>(smsg);
        pending.message.assign(bytes, bytes + sbytes);
    }
    pending.reply = rmsg;
    pending.replyBytes = rmsg != nullptr ? rbytes : 0;
    layer.queue.push_back({&pending, nullptr, nullptr});
    layer.queued.notify_all();
    layer.answered.wait(hold, [&] { return pending.answered; });
    if (pending.error != 0) {
        errno = pending.error;
        return -1;
    }
    return int(pending.status);
}

int MsgReply(int rcvid, long status, const void* msg, size_t bytes) {
    if (Fails("MsgReply")) {
        errno = EIO;
        return -1;
    }
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    auto it = layer.inService.find(rcvid);
    if (it == layer.inService.end()) {
        errno = ESRCH;
        return -1;
    }
    Pending* pending = it->second;
    layer.inService.erase(it);
    size_t copied = bytes < pending->replyBytes ? bytes : pending->replyBytes;
    if (copied > 0 && msg != nullptr)
        std::memcpy(pending->reply, msg, copied);
    pending->status = status;
    Answer(layer, pending);
    return 0;
}

char* _cmdname(char* buffer) {
    if (Fails("_cmdname"))
        return nullptr;
    Layer& layer = TheLayer();
    std::string path;
    {
        std::lock_guard<std::mutex> hold(layer.mutex);
        if (layer.cmdnameSet) {
            path = layer.cmdname;
        } else {
            // The path execve was given, as the program was started.
            auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
            if (started == nullptr)
                return nullptr;
            path = started;
        }
    }
    if (path.size() >= PATH_MAX)
        return nullptr;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

void PhCtlFailCall(const char* call, int count) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.failures[call] = count;
}

void PhCtlPost(void (*fn)(void*), void* arg) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.queue.push_back({nullptr, fn, arg});
    layer.queued.notify_all();
}

void PhCtlQuitLoop(void) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.quit = true;
    layer.queued.notify_all();
}

void PhCtlObserveMessages(PhCtlMessageObserver observer, void* user) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.observer = observer;
    layer.observerUser = user;
}

long PhCtlSendCount(void) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    return layer.sends;
}

void PhCtlSetCmdname(const char* path) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    layer.cmdnameSet = path != nullptr;
    layer.cmdname = path != nullptr ? path : "";
}
