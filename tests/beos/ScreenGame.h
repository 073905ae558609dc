#ifndef NUV_TESTS_BEOS_SCREENGAME_H
#define NUV_TESTS_BEOS_SCREENGAME_H

// What the screen tests of the BeOS deliverable share: a palette, the back
// buffer filled, the frame buffer read back, and waiting for the input
// thread.

#include <BeKitsControl.h>
#include <NuvLib.h>
#include <NuvLib/BeOS.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace nuv_test {

// In a game: on failure prints the condition, closes the screen (whose
// blitter would keep the application alive) and makes the game's result
// the line number.
#define GAME_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::printf("failed: %s (line %d)\n", #cond, __LINE__);                                \
            if (Nuv_Screen)                                                                        \
                Nuv_ScreenClose();                                                                 \
            return __LINE__;                                                                       \
        }                                                                                          \
    } while (0)

// A window's content starts here on the screen.
constexpr int32_t kLeft = 20, kTop = 20;

// Index 0 black, 1 red, 2 green, 3 blue.
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

inline void SetTestPalette(int32_t update = 0) {
    Nuv_ColorEntry colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    Nuv_ScreenSetColorList(colours, 0, 4, update);
}

// The back buffer filled with index, and (left, top, right, bottom)
// marked while it is held; left -1 marks all of it.
inline void Fill(uint8_t index, int32_t left = -1, int32_t top = 0, int32_t right = 0,
                 int32_t bottom = 0) {
    Nuv_BackBufferDesc bb;
    Nuv_ScreenGetBackBuffer(&bb);
    for (int32_t y = 0; y < bb.height; ++y)
        std::memset(bb.buffer + y * bb.pitch, index, size_t(bb.width));
    Nuv_ScreenAddModifiedRect(left, top, right, bottom);
    Nuv_ScreenReleaseBackBuffer();
}

// Marks a rectangle while holding the back buffer.
inline void Mark(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Nuv_BackBufferDesc bb;
    Nuv_ScreenGetBackBuffer(&bb);
    Nuv_ScreenAddModifiedRect(left, top, right, bottom);
    Nuv_ScreenReleaseBackBuffer();
}

struct Screen {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
    // Pixels of that colour, and whether they all lie in the inclusive box.
    int32_t Count(uint32_t rgb) const {
        int32_t n = 0;
        for (uint32_t p : pixels)
            n += p == rgb;
        return n;
    }
    bool OnlyIn(uint32_t rgb, int32_t l, int32_t t, int32_t r, int32_t b) const {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((At(x, y) == rgb) != (x >= l && x <= r && y >= t && y <= b))
                    return false;
        return true;
    }
};

// The frame buffer once the last flip's conversion is done: taking the
// back buffer waits for the blitter to give it back.
inline Screen ReadBack() {
    Nuv_BackBufferDesc bb;
    Nuv_ScreenGetBackBuffer(&bb);
    Screen s;
    const int32_t count = bekits_read_screen(nullptr, 0, &s.width, &s.height);
    s.pixels.resize(size_t(count));
    bekits_read_screen(s.pixels.data(), count, &s.width, &s.height);
    Nuv_ScreenReleaseBackBuffer();
    return s;
}

// Waits up to two seconds for done, flipping meanwhile when asked to.
inline bool WaitFor(const std::function<bool()>& done, bool flip = false) {
    for (int i = 0; i < 200; ++i) {
        if (done())
            return true;
        if (flip)
            Nuv_ScreenFlip();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Whether the screen can present now: a window gets its frame buffer some
// time after it is shown.
inline bool Connected() {
    if (!Nuv_ScreenDirectGetBuffer())
        return false;
    Nuv_ScreenDirectReleaseBuffer();
    return true;
}

// Whether the input thread's last poll saw the key held.
inline bool SeenHeld(uint8_t key) {
    uint8_t map[256] = {};
    Nuv_KeyGetMap(map);
    return map[key] != 0;
}

// Presses a key until the input thread has seen it held, then releases it
// until it has seen it go.
inline bool Tap(uint8_t key) {
    bekits_press_key(key);
    const bool down = WaitFor([key] { return SeenHeld(key); });
    bekits_release_key(key);
    return WaitFor([key] { return !SeenHeld(key); }) && down;
}

} // namespace nuv_test

#endif
