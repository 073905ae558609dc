// The application context, the event loop and the process's message
// channel. One queue holds both the messages that senders wait on and the
// events the control interface posts; the loop serves them one at a time.

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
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

// The process's channel and the one connection to it.
constexpr int kChannelChid = 1;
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

// One input handler of the chain.
struct Input {
    PtInputId* id;
    pid_t pid;
    PtInputCallbackProc_t fn;
    void* data;
};

struct Layer {
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable answered;
    std::condition_variable libraryFree;
    std::deque<Item> queue;
    std::map<int, Pending*> inService; // by receive id
    int lastRcvid = 0;
    bool initialised = false;
    bool quit = false;
    bool libraryHeld = false;
    pthread_t loopThread{};
    std::vector<Input> inputs; // in the order they were added
    PhCtlMessageObserver observer = nullptr;
    void* observerUser = nullptr;
    long sends = 0;
    std::map<std::string, int, std::less<>> failures; // found without a copy of the name
    bool cmdnameSet = false;
    std::string cmdname;
};

// Never destroyed: threads of the game may still send when the process
// ends.
Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}
// Made as the library loads, so that no call's first use has to allocate it.
[[maybe_unused]] const bool theLayerMade = (TheLayer(), true);

// Whether the calling thread holds the library; only it changes its own.
thread_local bool holdsLibrary = false;

PtAppContext context;
PtWidget applicationWidget;
struct _Ph_ctrl control = {kChannelCoid, kChannelChid};

void TakeLibrary(Layer& layer, std::unique_lock<std::mutex>& hold) {
    layer.libraryFree.wait(hold, [&] { return !layer.libraryHeld; });
    layer.libraryHeld = true;
    holdsLibrary = true;
}

void ReleaseLibrary(Layer& layer) {
    layer.libraryHeld = false;
    holdsLibrary = false;
    layer.libraryFree.notify_all();
}

void PrintMisuse(const char* call, const char* what) {
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::fprintf(stderr, "Photon: %s on thread \"%s\" (%#lx), %s\n", call, name,
                 static_cast<unsigned long>(pthread_self()), what);
}

void Answer(Layer& layer, Pending* pending) {
    pending->answered = true;
    layer.answered.notify_all();
}

// The handlers a message from this process reaches, in chain order: those
// for its pid, then those for any pid.
bool ChainFor(Layer& layer, std::vector<Input>* chain) {
    return NoThrow(false, [&] {
        const pid_t self = getpid();
        for (pid_t pid : {self, pid_t(0)})
            for (const Input& input : layer.inputs)
                if (input.pid == pid)
                    chain->push_back(input);
        return true;
    });
}

void RemoveInput(Layer& layer, PtInputId* id) {
    for (auto it = layer.inputs.begin(); it != layer.inputs.end(); ++it)
        if (it->id == id) {
            layer.inputs.erase(it);
            delete id;
            return;
        }
}

bool InChain(Layer& layer, PtInputId* id) {
    for (const Input& input : layer.inputs)
        if (input.id == id)
            return true;
    return false;
}

// Runs the input chain for one message. A message that every handler
// passed on is answered with ENOSYS; one a handler took waits for its
// reply.
void Serve(Layer& layer, Pending* pending) {
    std::unique_lock<std::mutex> hold(layer.mutex);
    int rcvid = ++layer.lastRcvid;
    if (rcvid <= 0)
        rcvid = layer.lastRcvid = 1;
    std::vector<Input> chain;
    const bool listed = ChainFor(layer, &chain) && NoThrow(false, [&] {
                            layer.inService[rcvid] = pending;
                            return true;
                        });
    if (!listed) {
        pending->error = ENOMEM;
        Answer(layer, pending);
        return;
    }
    PhCtlMessageObserver observer = layer.observer;
    void* observerUser = layer.observerUser;
    hold.unlock();

    void* message = pending->hasMessage ? pending->message.data() : nullptr;
    size_t size = pending->message.size();
    if (observer != nullptr)
        observer(message, size, observerUser);
    bool taken = false;
    for (const Input& input : chain) {
        hold.lock();
        // An earlier handler of this message may have left the chain.
        const bool present = InChain(layer, input.id);
        hold.unlock();
        if (!present)
            continue;
        const int result = input.fn(input.data, rcvid, message, size);
        if (result == Pt_CONTINUE)
            continue;
        taken = true;
        if (result != Pt_HALT) {
            hold.lock();
            RemoveInput(layer, input.id);
            hold.unlock();
        }
        break;
    }

    hold.lock();
    auto left = layer.inService.find(rcvid);
    if (!taken && left != layer.inService.end()) {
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

bool RunOnLoop(void (*fn)(), long timeoutMs) {
    struct Done {
        void (*fn)();
        std::mutex lock;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared with the event, which may run after a waiter that gave up.
    auto* keep = NoThrow<std::shared_ptr<Done>*>(nullptr, [&] {
        auto done = std::make_shared<Done>();
        done->fn = fn;
        return new std::shared_ptr<Done>(done);
    });
    if (keep == nullptr)
        return false;
    std::shared_ptr<Done> done = *keep;
    auto run = [](void* arg) {
        std::unique_ptr<std::shared_ptr<Done>> d(static_cast<std::shared_ptr<Done>*>(arg));
        NoThrow((*d)->fn);
        std::lock_guard<std::mutex> hold((*d)->lock);
        (*d)->done = true;
        (*d)->cv.notify_all();
    };
    if (PhCtlPost(run, keep) != 0) {
        delete keep;
        return false;
    }
    std::unique_lock<std::mutex> hold(done->lock);
    if (timeoutMs == 0) {
        done->cv.wait(hold, [&] { return done->done; });
        return true;
    }
    return done->cv.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return done->done; });
}

bool MayCall(const char* call) {
    if (holdsLibrary)
        return true;
    PrintMisuse(call, "which is neither the Photon thread nor inside PtEnter()/PtLeave()");
    return false;
}

} // namespace nuv_photon

using namespace nuv_photon;

PtWidget_t* PtAppInit(PtAppContext_t* app, int*, char**, int, const PtArg_t*) {
    if (Fails("PtAppInit"))
        return nullptr;
    Layer& layer = TheLayer();
    std::unique_lock<std::mutex> hold(layer.mutex);
    if (layer.initialised && !holdsLibrary) {
        hold.unlock();
        MayCall("PtAppInit");
        return nullptr;
    }
    if (!layer.initialised)
        TakeLibrary(layer, hold);
    layer.initialised = true;
    layer.loopThread = pthread_self();
    if (app != nullptr)
        *app = &context;
    return &applicationWidget;
}

PtInputId_t* PtAppAddInput(PtAppContext_t app, pid_t pid, PtInputCallbackProc_t handler,
                           void* data) {
    if (!MayCall("PtAppAddInput") || Fails("PtAppAddInput") ||
        (app != nullptr && app != &context) || pid < 0 || handler == nullptr)
        return nullptr;
    auto* id = new (std::nothrow) PtInputId{0};
    if (id == nullptr)
        return nullptr;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    if (!NoThrow(false, [&] {
            layer.inputs.push_back({id, pid, handler, data});
            return true;
        })) {
        delete id;
        return nullptr;
    }
    return id;
}

void PtMainLoop(void) {
    if (!MayCall("PtMainLoop"))
        return;
    Layer& layer = TheLayer();
    std::unique_lock<std::mutex> hold(layer.mutex);
    layer.loopThread = pthread_self();
    for (;;) {
        // Other threads may enter the library while the loop waits.
        ReleaseLibrary(layer);
        layer.queued.wait(hold, [&] { return !layer.queue.empty() || layer.quit; });
        TakeLibrary(layer, hold);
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

int PtEnter(int flags) {
    const int known = Pt_EVENT_PROCESS_ALLOW | Pt_EVENT_PROCESS_PREVENT | Pt_DELAY_EXIT;
    if ((flags & ~known) != 0 || (flags & (Pt_EVENT_PROCESS_ALLOW | Pt_EVENT_PROCESS_PREVENT)) ==
                                     (Pt_EVENT_PROCESS_ALLOW | Pt_EVENT_PROCESS_PREVENT))
        return -EINVAL;
    Layer& layer = TheLayer();
    std::unique_lock<std::mutex> hold(layer.mutex);
    if (!layer.initialised)
        return -EINVAL;
    if (holdsLibrary)
        return -EDEADLK;
    TakeLibrary(layer, hold);
    return 0;
}

int PtLeave(int flags) {
    const int known = Pt_EVENT_PROCESS_ALLOW | Pt_EVENT_PROCESS_PREVENT | Pt_DELAY_EXIT;
    if ((flags & ~known) != 0)
        return -EINVAL;
    if (!holdsLibrary) {
        PrintMisuse("PtLeave", "which does not hold the library");
        return -EPERM;
    }
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    ReleaseLibrary(layer);
    return 0;
}

struct _Ph_ctrl* PhReattach(struct _Ph_ctrl* Ph) {
    if (Fails("PhReattach") || (Ph != nullptr && Ph != &control))
        return nullptr;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    return layer.initialised ? &control : nullptr;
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
    // The loop that serves the channel needs the library the caller holds.
    if (holdsLibrary) {
        hold.unlock();
        PrintMisuse("MsgSend", "which holds the Photon library that the loop serving the "
                               "channel needs: the send would wait for ever");
        errno = EDEADLK;
        return -1;
    }
    Pending pending;
    pending.hasMessage = smsg != nullptr;
    pending.reply = rmsg;
    pending.replyBytes = rmsg != nullptr ? rbytes : 0;
    const bool queued = NoThrow(false, [&] {
        if (smsg != nullptr) {
            auto* bytes = static_cast<const unsigned char*>(smsg);
            pending.message.assign(bytes, bytes + sbytes);
        }
        layer.queue.push_back({&pending, nullptr, nullptr});
        return true;
    });
    if (!queued) {
        errno = ENOMEM;
        return -1;
    }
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
    std::lock_guard<std::mutex> hold(layer.mutex);
    // The path execve was given, as the program was started.
    const char* path = layer.cmdnameSet ? layer.cmdname.c_str()
                                        : reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (path == nullptr || std::strlen(path) >= PATH_MAX)
        return nullptr;
    std::memcpy(buffer, path, std::strlen(path) + 1);
    return buffer;
}

int PhCtlFailCall(const char* call, int count) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    return NoThrow(-1, [&] {
        layer.failures[call] = count;
        return 0;
    });
}

int PhCtlPost(void (*fn)(void*), void* arg) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> hold(layer.mutex);
    if (!NoThrow(false, [&] {
            layer.queue.push_back({nullptr, fn, arg});
            return true;
        }))
        return -1;
    layer.queued.notify_all();
    return 0;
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
    NoThrow([&] {
        layer.cmdname = path != nullptr ? path : "";
        layer.cmdnameSet = path != nullptr;
    });
}
