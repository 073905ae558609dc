#ifndef NUV_TESTS_DISPLAY_DISPLAYTEST_H
#define NUV_TESTS_DISPLAY_DISPLAYTEST_H

// Shared pieces of the display tests: reaching the X11 backend, waiting
// for the library's requests to reach the server, and recording hook calls
// made on the input thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "NuvLib/Core.h"
#include "NuvLib/Screen.h"
#include "display/Present.h"
#include "display/x11/XScreen.h"
#include "support/XvfbServer.h"

namespace nuv_test {

inline Nuv_XScreen* Backend() {
    return static_cast<Nuv_XScreen*>(Nuv_Screen->backend);
}

// Sends everything the library queued and waits until the server has
// handled it, holding the connection's lock as the library does.
inline void SyncLibrary() {
    Nuv_XScreen* xs = Backend();
    xs->Lock();
    XSync(xs->display, False);
    xs->Unlock();
}

// Where the window's pixel (x, y) lies on d's root window.
inline void OnRoot(Display* d, int x, int y, int* rootX, int* rootY) {
    Window child;
    XTranslateCoordinates(d, Backend()->window, DefaultRootWindow(d), x, y, rootX, rootY, &child);
}

// A fresh schedule on the real clock: no skip pending from an earlier
// test's late frame, and no rate line at a frame count left by other tests.
inline void FreshSchedule() {
    Nuv_ScreenPacer() = Nuv_FramePacer({Nuv_TimeValueMS, Nuv_TimeSleepMS});
}

// Makes every flip present: a fresh schedule without a cap, so that no flip
// sleeps.
class UnpacedFlips {
  public:
    UnpacedFlips() {
        FreshSchedule();
        Nuv_ScreenFPS = 0;
    }
    ~UnpacedFlips() { Nuv_ScreenFPS = 30; }
};

// Creates the test's screen, 8 bits deep and titled "NuvTest", and returns
// what creating it printed.
inline std::string CreateScreen(int32_t width, int32_t height) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Nuv_ScreenCreate("NuvTest", width, height, 8));
    return testing::internal::GetCapturedStdout();
}

inline void SetAllHooks(Nuv_EventMouseMoveFunc move, Nuv_EventMouseButtonFunc button,
                        Nuv_EventKeyFunc key, Nuv_EventRedrawFunc redraw) {
    Nuv_HookSetEventMouseMove(move);
    Nuv_HookSetEventMouseButton(button);
    Nuv_HookSetEventKey(key);
    Nuv_HookSetEventRedraw(redraw);
}

// One hook call: which hook and its integer arguments.
struct HookCall {
    enum Kind { Move, Button, Key, Redraw } kind;
    std::vector<int32_t> args;
    bool operator==(const HookCall& other) const {
        return kind == other.kind && args == other.args;
    }
};

inline std::ostream& operator<<(std::ostream& out, const HookCall& call) {
    static const char* names[] = {"move", "button", "key", "redraw"};
    out << names[call.kind] << "(";
    for (size_t i = 0; i < call.args.size(); i++) {
        out << (i ? ", " : "") << call.args[i];
    }
    return out << ")";
}

// Collects the calls of all four input hooks, in order.
class HookRecorder {
  public:
    static HookRecorder& Get() {
        static HookRecorder recorder;
        return recorder;
    }
    // Without redraws, for tests whose resizes would expose the window.
    void Install(bool redraws = true) {
        Clear();
        SetAllHooks(OnMove, OnButton, OnKey, redraws ? OnRedraw : nullptr);
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
    // Waits until done(calls) holds (or 10 s passed) and returns all calls.
    std::vector<HookCall> WaitUntil(const std::function<bool(const std::vector<HookCall>&)>& done) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(calls); });
        return calls;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    std::vector<HookCall> WaitFor(size_t n) {
        return WaitUntil([n](const std::vector<HookCall>& c) { return c.size() >= n; });
    }

  private:
    void Add(HookCall call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
        changed.notify_all();
    }
    static void OnMove(int32_t x, int32_t y) { Get().Add({HookCall::Move, {x, y}}); }
    static void OnButton(int32_t x, int32_t y, int32_t button, int32_t pressed) {
        Get().Add({HookCall::Button, {x, y, button, pressed}});
    }
    static void OnKey(int32_t x, int32_t y, int32_t key, int32_t pressed, int32_t modifiers) {
        Get().Add({HookCall::Key, {x, y, key, pressed, modifiers}});
    }
    static void OnRedraw(Nuv_RectStruct* r) {
        Get().Add({HookCall::Redraw, {r->left, r->top, r->right, r->bottom}});
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HookCall> calls;
};

} // namespace nuv_test

#endif
