#include <Application.h>
#include <Locker.h>

#include <cstdio>
#include <cstring>

#include "BeDisplay.h"
#include "NuvLib/BeOS.h"
#include "NuvLib/Core.h"
#include "core/Hooks.h"
#include "display/Backend.h"
#include "display/ScreenCommon.h"

bool Nuv_ShowCursor = true;
int32_t quiting = 0;
int32_t togglefullscreen = 0;
bigtime_t lasttoggletime = 0;

// By BeOS key code; keypad + (292) and keypad Enter (293) are taken by the
// library and never delivered.
const uint16_t Nuv_keymap[128] = {
    0,   256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, // 0x00
    271, 92,  49,  50,  51,  52,  53,  54,  55,  56,  57,  48,  45,  61,  8,   272, // 0x10
    273, 274, 278, 279, 280, 281, 9,   113, 119, 101, 114, 116, 121, 117, 105, 111, // 0x20
    112, 91,  93,  92,  275, 276, 277, 311, 312, 313, 292, 320, 97,  115, 100, 102, // 0x30
    103, 104, 106, 107, 108, 59,  39,  10,  308, 309, 310, 321, 122, 120, 99,  118, // 0x40
    98,  110, 109, 44,  46,  47,  328, 288, 305, 306, 307, 293, 322, 324, 32,  325, // 0x50
    327, 289, 290, 291, 304, 294, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 0x60
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 0x70
};

namespace {

constexpr uint8 kKeypadEnter = 0x5b;
constexpr uint8 kKeypadPlus = 0x3a;

// The key state of the last poll, written by "MouseThread" and read by
// Nuv_KeyGetMap on the game's thread.
key_info old_keys;
BLocker& oldKeysLock = *new BLocker("old_keys");

bool Held(const key_info& keys, uint8 key) {
    return keys.key_states[key / 8] & (0x80 >> (key % 8));
}

int32_t Load(const int32_t& flag) {
    return __atomic_load_n(&flag, __ATOMIC_ACQUIRE);
}

// This thread's view's polling flag, on "MouseThread".
thread_local const int32_t* inputStop = nullptr;

// The button hook for each of the three buttons whose state differs
// between the masks, primary first.
void DeliverButtons(uint32 buttons, uint32 before, int32_t x, int32_t y) {
    for (int32_t bit = 0; bit < 3; ++bit) {
        const uint32 mask = 1u << bit;
        if ((buttons ^ before) & mask)
            if (Nuv_EventMouseButtonFunc button = Nuv_HookRead(Nuv_EventMouseButton))
                button(x, y, bit, (buttons & mask) ? 1 : 0);
    }
}

} // namespace

bool Nuv_BeQuitRequested() {
    __atomic_store_n(&quiting, 1, __ATOMIC_RELEASE);
    return false;
}

const int32_t* Nuv_BeInputStop() {
    return inputStop;
}

Nuv_BeView::Nuv_BeView(BRect frame, Nuv_ScreenDesc* desc)
    : BView(frame, "Nuv_BeView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), polling(1), desc(desc),
      hidpointer(false) {
    SetViewColor({0, 0, 0, 255});
    // Without its input thread the game would get no keys, no pointer and
    // no way back from full screen.
    mousethread = spawn_thread(sTask, "MouseThread", B_NORMAL_PRIORITY, this);
    if (mousethread >= 0 && resume_thread(mousethread) != B_OK)
        mousethread = -1;
    if (mousethread < 0)
        std::printf("ACK! Couldn't start MouseThread\n");
}

Nuv_BeView::~Nuv_BeView() {
    __atomic_store_n(&polling, 0, __ATOMIC_RELEASE);
    status_t result;
    if (Started())
        wait_for_thread(mousethread, &result);
    ShowPointer();
}

void Nuv_BeView::DetachedFromWindow() {
    __atomic_store_n(&polling, 0, __ATOMIC_RELEASE);
}

void Nuv_BeView::MouseMoved(BPoint, uint32 transit, const BMessage*) {
    if (__atomic_load_n(&Nuv_ShowCursor, __ATOMIC_RELAXED) || !be_app)
        return;
    if (Window() && !Window()->IsActive())
        return;
    if (transit == B_ENTERED_VIEW)
        HidePointer();
    else if (transit == B_EXITED_VIEW)
        ShowPointer();
}

void Nuv_BeView::HidePointer() {
    if (hidpointer || !be_app)
        return;
    be_app->HideCursor();
    hidpointer = true;
}

void Nuv_BeView::ShowPointer() {
    if (!hidpointer || !be_app)
        return;
    be_app->ShowCursor();
    hidpointer = false;
}

void Nuv_BeView::Draw(BRect update) {
    Nuv_EventRedrawFunc redraw = Nuv_HookRead(Nuv_EventRedraw);
    if (!redraw)
        return;
    // The update in back-buffer pixels, mapped as the pointer is: in full
    // screen the picture is centred, and the border around it is none of
    // the game's business.
    const Nuv_PicturePlace place = Nuv_BePicturePlace(desc);
    const int32_t left = int32_t(update.left), top = int32_t(update.top);
    const int32_t right = int32_t(update.right), bottom = int32_t(update.bottom);
    const Nuv_PicturePoint from = Nuv_PictureLocate(place, left, top);
    const Nuv_PicturePoint to = Nuv_PictureLocate(place, right, bottom);
    if (from.px > right || from.py > bottom || to.px < left || to.py < top)
        return;
    // The window's thread runs a hook meanwhile.
    Nuv_HookThreadScope hooks;
    Nuv_RectStruct r = {from.x, from.y, to.x, to.y};
    if (r.right < desc->width)
        r.right += 1;
    if (r.bottom < desc->height)
        r.bottom += 1;
    if (r.left > 0)
        r.left -= 1;
    if (r.top > 0)
        r.top -= 1;
    redraw(&r);
}

int32 Nuv_BeView::sTask(void* view) {
    if (!view)
        return -1;
    return static_cast<Nuv_BeView*>(view)->Task();
}

int32 Nuv_BeView::Task() {
    Nuv_HookThreadScope hooks;
    inputStop = &polling;
    uint32 lastbuttons = 0, leavebuttons = 0;
    bool inside = false;
    int32 phase = 0;
    oldKeysLock.Lock();
    std::memset(&old_keys, 0, sizeof old_keys);
    oldKeysLock.Unlock();
    while (Load(polling)) {
        snooze(15000);
        if (!Load(polling))
            break;
        BWindow* window = Window();
        if (!window || !window->IsActive())
            continue;
        int32_t x = Nuv_LoadShared(desc->mousex);
        int32_t y = Nuv_LoadShared(desc->mousey);

        phase ^= 1;
        if (phase != 0 && Nuv_HookRead(Nuv_EventMouseEnabled)) {
            if (!window->Lock()) {
                std::printf("Couldn't lock window!\n");
                continue;
            }
            BPoint where;
            uint32 buttons = 0;
            BRect bounds;
            const bool stillHere = Window() == window;
            if (stillHere) {
                GetMouse(&where, &buttons, true);
                bounds = Bounds();
            }
            window->Unlock();
            if (!stillHere)
                continue;
            const bool full = Nuv_ScreenIsFullscreen();
            if (!full && !bounds.Contains(where)) {
                // A button pressed over the game and released outside is
                // released for the game too; buttons pressed outside are
                // not its business.
                DeliverButtons(lastbuttons & buttons, lastbuttons, x, y);
                lastbuttons &= buttons;
                if (inside) {
                    inside = false;
                    leavebuttons = buttons;
                } else if (buttons != leavebuttons) {
                    leavebuttons = lastbuttons;
                }
                continue;
            }
            // In full screen the pointer is held inside the centred picture.
            const Nuv_PicturePoint at =
                Nuv_PictureLocate(Nuv_BePicturePlace(desc), int32_t(where.x), int32_t(where.y));
            if (full && !at.inside)
                set_mouse_position(at.px, at.py);
            if (!inside && buttons != leavebuttons)
                continue;
            const int32_t gx = at.x, gy = at.y;
            if (gx != Nuv_LoadShared(desc->mousex) || gy != Nuv_LoadShared(desc->mousey)) {
                if (Nuv_EventMouseMoveFunc move = Nuv_HookRead(Nuv_EventMouseMove))
                    move(gx, gy);
                Nuv_StoreShared(desc->mousex, gx);
                Nuv_StoreShared(desc->mousey, gy);
            }
            DeliverButtons(buttons, lastbuttons, gx, gy);
            lastbuttons = buttons;
            inside = true;
            x = gx;
            y = gy;
        }

        key_info keys;
        get_key_info(&keys);
        const bool shift = Held(keys, 0x4b) || Held(keys, 0x56) || Held(keys, 0x3b);
        const bool plus = Held(keys, kKeypadPlus);
        oldKeysLock.Lock();
        key_info before = old_keys;
        oldKeysLock.Unlock();
        for (int32_t i = 0; i < 16; ++i) {
            const uint8 changed = keys.key_states[i] ^ before.key_states[i];
            for (int32_t bit = 0; bit < 8 && changed; ++bit) {
                const uint8 mask = uint8(0x80 >> bit);
                if (!(changed & mask))
                    continue;
                const uint8 k = uint8(8 * i + bit);
                const bool pressed = keys.key_states[i] & mask;
                if (k == kKeypadEnter) {
                    if (pressed &&
                        system_time() - __atomic_load_n(&lasttoggletime, __ATOMIC_RELAXED) >
                            1000000) {
                        __atomic_store_n(&togglefullscreen, 1, __ATOMIC_RELEASE);
                        __atomic_store_n(&lasttoggletime, system_time(), __ATOMIC_RELAXED);
                    }
                } else if (k == kKeypadPlus) {
                    if (pressed && !Nuv_ScreenIsFullscreen())
                        Nuv_ScreenSetScale(3 - Nuv_LoadShared(desc->scale));
                } else if (Nuv_EventKeyFunc key = Nuv_HookRead(Nuv_EventKey)) {
                    key(x, y, Nuv_keymap[k], pressed ? 1 : 0, (shift ? 1 : 0) | (plus ? 0x80 : 0));
                }
            }
        }
        oldKeysLock.Lock();
        old_keys = keys;
        oldKeysLock.Unlock();
    }
    Nuv_ScreenCallCleanup();
    return 0;
}

// Map byte k stands for BeOS key code k (0..127); bytes 128..255 are left
// as they were.
bool Nuv_KeyGetMap(uint8_t* map) {
    oldKeysLock.Lock();
    key_info keys = old_keys;
    oldKeysLock.Unlock();
    bool any = false;
    for (int32_t k = 0; k < 128; ++k) {
        const bool held = Held(keys, uint8(k));
        map[k] = held ? 0x80 : 0;
        any = any || held;
    }
    return any;
}
