#include <cstdio>
#include <cstring>
#include <new>

#include "BeDisplay.h"
#include "beos/Benaphore.h"
#include "display/Backend.h"

int32_t Nuv_BeFullScale(int32_t width, int32_t height) {
    return width <= 320 && height <= 240 ? 2 : 1;
}

Nuv_BeScreen::Nuv_BeScreen(const char* title, uint32 space, Nuv_ScreenDesc* desc, status_t* error)
    : BWindowScreen(title, space, error, false),
      drawlock(new (std::nothrow) Nuv_Benaphore("Direct Drawing Semaphore")), desc(desc),
      cleared(0) {
    desc->d_buffer = nullptr;
    switch (space) {
    case B_8_BIT_640x480:
        Nuv_StoreShared(desc->d_width, 640);
        Nuv_StoreShared(desc->d_height, 480);
        desc->d_depth = 8;
        break;
    case B_8_BIT_800x600:
        Nuv_StoreShared(desc->d_width, 800);
        Nuv_StoreShared(desc->d_height, 600);
        desc->d_depth = 8;
        break;
    case B_8_BIT_1024x768:
        Nuv_StoreShared(desc->d_width, 1024);
        Nuv_StoreShared(desc->d_height, 768);
        desc->d_depth = 8;
        break;
    default:
        Nuv_Debugger("Unknown depth");
        break;
    }
    const int32_t scale = Nuv_LoadShared(desc->d_scale);
    std::printf("scale=%d\n", scale);
    auto* view = new (std::nothrow) Nuv_BeView(
        BRect(0, 0, float(desc->width * scale - 1), float(desc->height * scale - 1)), desc);
    desc->clipregion = new (std::nothrow) Nuv_Region();
    if (desc->clipregion)
        desc->clipregion->AddRect(0, 0, desc->width - 1, desc->height - 1);
    if (view)
        AddChild(view);
}

bool Nuv_BeScreen::Ready() const {
    const auto* view = static_cast<const Nuv_BeView*>(ChildAt(0));
    return drawlock && drawlock->Valid() && desc->clipregion && view && view->Started();
}

bool Nuv_BeScreen::TakeCleared() {
    return __atomic_exchange_n(&cleared, 0, __ATOMIC_ACQ_REL) != 0;
}

Nuv_BeScreen::~Nuv_BeScreen() {
    delete drawlock;
    delete desc->clipregion;
    desc->clipregion = nullptr;
}

bool Nuv_BeScreen::QuitRequested() {
    return Nuv_BeQuitRequested();
}

void Nuv_BeScreen::ScreenConnected(bool active) {
    if (active) {
        graphics_card_info* card = CardInfo();
        if (!card)
            return;
        desc->d_buffer = card->frame_buffer;
        desc->d_pitch = card->bytes_per_row;
        std::memset(desc->d_buffer, 0,
                    size_t(desc->d_pitch) * size_t(Nuv_LoadShared(desc->d_height)));
        __atomic_store_n(&cleared, 1, __ATOMIC_RELEASE);
        drawlock->Release();
    } else {
        drawlock->Lock();
        desc->d_buffer = nullptr;
        desc->d_pitch = 0;
    }
}

bool Nuv_BeScreen::Acquire() {
    drawlock->Lock();
    return true;
}

void Nuv_BeScreen::Release() {
    drawlock->Release();
}

void Nuv_BeScreen::CloseWindow() {
    Nuv_BeCloseWindow(this, true);
}
