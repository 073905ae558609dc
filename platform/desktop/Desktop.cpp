// Frame buffer, palette, read-back and the simulated pointer and keyboard.

#include "platform/desktop/Desktop.h"
#include "platform/desktop/Viewer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace nuv_desktop {
namespace {

struct HeldKey {
    uint32_t code;
    uint32_t keycap;
};

struct State {
    std::recursive_mutex lock;
    int32_t width = 0, height = 0, depth = 0, bytesPerRow = 0;
    std::vector<uint8_t> pixels;
    uint32_t palette[256] = {};
    ComposeHook compose = nullptr;
    void* composeUser = nullptr;
    InputSink sink = nullptr;
    void* sinkUser = nullptr;
    PointerState pointer = {0, 0, 0};
    std::vector<HeldKey> held;
};

State& S() {
    static State* state = new State; // lives until exit: viewer threads may outlast statics
    return *state;
}

int32_t BytesPerPixel(int32_t depth) {
    return depth == 8 ? 1 : depth == 32 ? 4 : 2;
}

uint32_t Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
uint32_t Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

void Clamp(State& s, int32_t* x, int32_t* y) {
    *x = std::clamp(*x, 0, std::max(s.width - 1, 0));
    *y = std::clamp(*y, 0, std::max(s.height - 1, 0));
}

// Hands an event to the sink outside the lock, so that the sink may call
// back into the desktop or take the layer's own locks.
void Deliver(InputEvent event, std::unique_lock<std::recursive_mutex>& held) {
    State& s = S();
    event.x = s.pointer.x;
    event.y = s.pointer.y;
    event.buttons = s.pointer.buttons;
    InputSink sink = s.sink;
    void* user = s.sinkUser;
    held.unlock();
    if (sink)
        sink(event, user);
}

} // namespace

bool Configure(int32_t width, int32_t height, int32_t depth) {
    if (depth != 8 && depth != 15 && depth != 16 && depth != 32)
        return false;
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return false;
    {
        State& s = S();
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        s.width = width;
        s.height = height;
        s.depth = depth;
        s.bytesPerRow = width * BytesPerPixel(depth);
        s.pixels.assign(size_t(s.bytesPerRow) * size_t(height), 0);
        std::fill(std::begin(s.palette), std::end(s.palette), 0u);
        Clamp(s, &s.pointer.x, &s.pointer.y);
    }
    if (ViewerEnabled() && !ViewerRunning())
        StartViewer(ViewerTitle());
    return true;
}

void Destroy() {
    StopViewer();
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.width = s.height = s.depth = s.bytesPerRow = 0;
    s.pixels.clear();
    s.pixels.shrink_to_fit();
}

int32_t Width() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().width;
}
int32_t Height() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().height;
}
int32_t Depth() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().depth;
}
int32_t BytesPerRow() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().bytesPerRow;
}
uint8_t* FrameBuffer() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().pixels.empty() ? nullptr : S().pixels.data();
}

void Lock() {
    S().lock.lock();
}
void Unlock() {
    S().lock.unlock();
}

void SetPalette(int32_t first, int32_t count, const uint32_t* colors) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (int32_t i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256)
            s.palette[first + i] = colors[i] & 0xFFFFFFu;
}

uint32_t PaletteEntry(int32_t index) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return index >= 0 && index < 256 ? S().palette[index] : 0;
}

void SetComposeHook(ComposeHook hook, void* user) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().compose = hook;
    S().composeUser = user;
}

std::vector<uint32_t> ReadScreen(int32_t* width, int32_t* height) {
    State& s = S();
    ComposeHook compose;
    void* user;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        compose = s.compose;
        user = s.composeUser;
    }
    if (compose)
        compose(user);
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    std::vector<uint32_t> out(size_t(s.width) * size_t(s.height));
    if (width)
        *width = s.width;
    if (height)
        *height = s.height;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels.data() + size_t(y) * size_t(s.bytesPerRow);
        uint32_t* dst = out.data() + size_t(y) * size_t(s.width);
        for (int32_t x = 0; x < s.width; ++x) {
            uint32_t v = 0;
            if (s.depth == 8) {
                v = s.palette[row[x]];
            } else if (s.depth == 32) {
                std::memcpy(&v, row + 4 * x, 4);
                v &= 0xFFFFFFu;
            } else {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                if (s.depth == 16)
                    v = Expand5(p >> 11) << 16 | Expand6((p >> 5) & 63) << 8 | Expand5(p & 31);
                else
                    v = Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 |
                        Expand5(p & 31);
            }
            dst[x] = v;
        }
    }
    return out;
}

void SetInputSink(InputSink sink, void* user) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().sink = sink;
    S().sinkUser = user;
}

void InjectKey(uint32_t keysym, uint32_t keycap, uint32_t code, bool down) {
    State& s = S();
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    auto it = std::find_if(s.held.begin(), s.held.end(),
                           [code](const HeldKey& k) { return k.code == code; });
    InputEvent event = {};
    event.keysym = keysym;
    event.keycap = keycap;
    event.code = code;
    if (down) {
        event.kind = EventKind::KeyDown;
        event.repeat = it != s.held.end();
        if (!event.repeat)
            s.held.push_back({code, keycap});
    } else {
        if (it == s.held.end())
            return;
        s.held.erase(it);
        event.kind = EventKind::KeyUp;
    }
    Deliver(event, guard);
}

void InjectPointerMove(int32_t x, int32_t y) {
    State& s = S();
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    Clamp(s, &x, &y);
    s.pointer.x = x;
    s.pointer.y = y;
    InputEvent event = {};
    event.kind = EventKind::PointerMove;
    Deliver(event, guard);
}

void InjectButton(uint32_t button, bool down) {
    if (button < 1 || button > 3)
        return;
    State& s = S();
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    uint32_t bit = 1u << (button - 1);
    if (bool(s.pointer.buttons & bit) == down)
        return;
    s.pointer.buttons ^= bit;
    InputEvent event = {};
    event.kind = down ? EventKind::ButtonDown : EventKind::ButtonUp;
    event.button = button;
    Deliver(event, guard);
}

void InjectCloseRequest() {
    std::unique_lock<std::recursive_mutex> guard(S().lock);
    InputEvent event = {};
    event.kind = EventKind::CloseRequest;
    Deliver(event, guard);
}

PointerState Pointer() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().pointer;
}

void SetPointerPosition(int32_t x, int32_t y) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    Clamp(s, &x, &y);
    s.pointer.x = x;
    s.pointer.y = y;
}

bool KeyHeldByCode(uint32_t code) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (const HeldKey& k : S().held)
        if (k.code == code)
            return true;
    return false;
}

bool KeyHeldBySym(uint32_t keycap) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (const HeldKey& k : S().held)
        if (k.keycap == keycap)
            return true;
    return false;
}

std::vector<uint32_t> HeldKeys() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::vector<uint32_t> codes;
    for (const HeldKey& k : S().held)
        codes.push_back(k.code);
    return codes;
}

} // namespace nuv_desktop
