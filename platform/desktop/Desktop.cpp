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
    bool pointerVisible = true;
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

// The pixel at x of a frame-buffer row as 0x00RRGGBB.
uint32_t Decode(const State& s, const uint8_t* row, int32_t x) {
    if (s.depth == 8)
        return s.palette[row[x]];
    if (s.depth == 32) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0xFFFFFFu;
    }
    uint16_t p;
    std::memcpy(&p, row + 2 * x, 2);
    if (s.depth == 16)
        return Expand5(p >> 11) << 16 | Expand6((p >> 5) & 63) << 8 | Expand5(p & 31);
    return Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 | Expand5(p & 31);
}

uint8_t NearestIndex(const uint32_t* palette, uint32_t colour) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = long(palette[i] >> 16 & 255) - long(colour >> 16 & 255);
        const long dg = long(palette[i] >> 8 & 255) - long(colour >> 8 & 255);
        const long db = long(palette[i] & 255) - long(colour & 255);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8_t(best);
}

// Colour to palette index: the palette's own colours through a small
// open-addressed table, any other colour by the nearest entry, remembered
// for the run of pixels that follows.
class IndexLookup {
  public:
    explicit IndexLookup(const uint32_t* palette) : palette_(palette) {
        std::fill(std::begin(keys_), std::end(keys_), kEmpty);
        for (int i = 255; i >= 0; --i) { // the lowest index wins a shared colour
            const uint32_t c = palette[i];
            size_t slot = Hash(c);
            while (keys_[slot] != kEmpty && keys_[slot] != c)
                slot = (slot + 1) % kSlots;
            keys_[slot] = c;
            indices_[slot] = uint8_t(i);
        }
    }
    uint8_t operator()(uint32_t c) {
        for (size_t slot = Hash(c); keys_[slot] != kEmpty; slot = (slot + 1) % kSlots)
            if (keys_[slot] == c)
                return indices_[slot];
        if (c != lastColour_) {
            lastColour_ = c;
            lastIndex_ = NearestIndex(palette_, c);
        }
        return lastIndex_;
    }

  private:
    static constexpr size_t kSlots = 512;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    static size_t Hash(uint32_t c) { return (c * 2654435761u) >> 23; }
    const uint32_t* palette_;
    uint32_t keys_[kSlots];
    uint8_t indices_[kSlots];
    uint32_t lastColour_ = kEmpty;
    uint8_t lastIndex_ = 0;
};

// Writes a row of 0x00RRGGBB pixels at the desktop's depth.
template <typename Lookup>
void EncodeRow(int32_t depth, const uint32_t* src, int32_t count, uint8_t* dst, Lookup& index) {
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t c = src[x] & 0xFFFFFFu;
        if (depth == 8) {
            dst[x] = index(c);
        } else if (depth == 32) {
            std::memcpy(dst + 4 * x, &c, 4);
        } else {
            const uint16_t p =
                depth == 16 ? uint16_t((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 31))
                            : uint16_t((c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 31));
            std::memcpy(dst + 2 * x, &p, 2);
        }
    }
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
        for (int32_t x = 0; x < s.width; ++x)
            dst[x] = Decode(s, row, x);
    }
    return out;
}

void WritePixels(const uint32_t* pixels, int32_t width, int32_t height) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    IndexLookup index(s.palette);
    const int32_t w = std::min(width, s.width);
    for (int32_t y = 0; y < std::min(height, s.height); ++y)
        EncodeRow(s.depth, pixels + size_t(y) * size_t(width), w,
                  s.pixels.data() + size_t(y) * size_t(s.bytesPerRow), index);
}

uint32_t ShownColour(uint32_t colour) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.depth == 0)
        return colour & 0xFFFFFFu;
    uint8_t pixel[4];
    auto nearest = [&s](uint32_t c) { return NearestIndex(s.palette, c); };
    EncodeRow(s.depth, &colour, 1, pixel, nearest);
    return Decode(s, pixel, 0);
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

void SetPointerVisible(bool visible) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().pointerVisible = visible;
}

bool PointerVisible() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().pointerVisible;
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
