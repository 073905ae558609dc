#include <Application.h>

#include <new>

#include "BeDisplay.h"
#include "display/Backend.h"

void Nuv_BeCloseWindow(BWindow* window, bool hide) {
    if (!window->Lock())
        return;
    BView* view = window->ChildAt(0);
    if (view)
        window->RemoveChild(view);
    if (hide)
        window->Hide();
    window->Unlock();
    // Its destructor ends "MouseThread".
    delete view;
    if (window->Lock())
        window->Quit();
}

Nuv_BeWindow::Nuv_BeWindow(const char* title, Nuv_ScreenDesc* desc)
    : BDirectWindow(BRect(0, 0, 99, 99), title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
                    B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      locker(new (std::nothrow) BLocker("Nuv_BeWindow")), pixelformat(0), closing(false),
      connected(false), desc(desc) {
    MoveTo(20, 20);
    desc->clipregion = new (std::nothrow) Nuv_Region();
    const int32_t scale = Nuv_LoadShared(desc->d_scale);
    Nuv_StoreShared(desc->d_width, desc->width * scale);
    Nuv_StoreShared(desc->d_height, desc->height * scale);
    desc->d_depth = 8;
    ResizeTo(float(desc->d_width - 1), float(desc->d_height - 1));
    if (auto* view = new (std::nothrow)
            Nuv_BeView(BRect(0, 0, float(desc->d_width - 1), float(desc->d_height - 1)), desc))
        AddChild(view);
}

bool Nuv_BeWindow::Ready() const {
    const auto* view = static_cast<const Nuv_BeView*>(ChildAt(0));
    return locker && desc->clipregion && view && view->Started();
}

Nuv_BeWindow::~Nuv_BeWindow() {
    __atomic_store_n(&closing, true, __ATOMIC_RELEASE);
    Hide();
    Sync();
    if (locker)
        locker->Lock();
    delete locker;
    delete desc->clipregion;
    desc->clipregion = nullptr;
}

bool Nuv_BeWindow::QuitRequested() {
    return Nuv_BeQuitRequested();
}

void Nuv_BeWindow::WindowActivated(bool active) {
    auto* view = static_cast<Nuv_BeView*>(ChildAt(0));
    if (!be_app || !view)
        return;
    if (!active) {
        view->ShowPointer();
        return;
    }
    if (__atomic_load_n(&Nuv_ShowCursor, __ATOMIC_RELAXED))
        return;
    BPoint where;
    uint32 buttons;
    view->GetMouse(&where, &buttons, true);
    if (view->Bounds().Contains(where))
        view->HidePointer();
}

void Nuv_BeWindow::DirectConnected(direct_buffer_info* info) {
    if (!connected && __atomic_load_n(&closing, __ATOMIC_ACQUIRE))
        return;
    locker->Lock();
    switch (info->buffer_state & B_DIRECT_MODE_MASK) {
    case B_DIRECT_START:
    case B_DIRECT_MODIFY: {
        desc->d_pitch = info->bytes_per_row;
        pixelformat = info->pixel_format;
        desc->d_depth = int32_t(info->bits_per_pixel);
        if (pixelformat == B_RGB15)
            desc->d_depth = 15;
        const int32_t bytes = (int32_t(info->bits_per_pixel) + 1) / 8;
        desc->d_buffer = static_cast<uint8_t*>(info->bits) + bytes * info->window_bounds.left +
                         desc->d_pitch * info->window_bounds.top;
        desc->clipregion->MakeEmpty();
        for (uint32 i = 0; i < info->clip_list_count; ++i) {
            const clipping_rect& c = info->clip_list[i];
            const clipping_rect& w = info->window_bounds;
            desc->clipregion->AddRect(c.left - w.left, c.top - w.top, c.right - w.left,
                                      c.bottom - w.top);
        }
        if ((info->buffer_state & B_DIRECT_MODE_MASK) == B_DIRECT_START)
            connected = true;
        break;
    }
    case B_DIRECT_STOP:
        desc->clipregion->MakeEmpty();
        connected = false;
        break;
    default:
        break;
    }
    locker->Unlock();
}

bool Nuv_BeWindow::Acquire() {
    if (__atomic_load_n(&closing, __ATOMIC_ACQUIRE))
        return false;
    locker->Lock();
    if (connected)
        return true;
    locker->Unlock();
    return false;
}

void Nuv_BeWindow::Release() {
    locker->Unlock();
}

void Nuv_BeWindow::SetPosition(int32_t x, int32_t y) {
    if (!Lock())
        return;
    MoveTo(float(x), float(y));
    Unlock();
}

void Nuv_BeWindow::GetPosition(int32_t* x, int32_t* y) {
    if (!Lock())
        return;
    const BRect frame = Frame();
    *x = int32_t(frame.left);
    *y = int32_t(frame.top);
    Unlock();
}

void Nuv_BeWindow::CloseWindow() {
    Nuv_BeCloseWindow(this, false);
}
