// Game Kit: direct-access and full-screen windows.

#include <cstring>

#include "DirectWindow.h"
#include "WindowScreen.h"
#include "WindowServer.h"
#include "platform/desktop/Desktop.h"

BDirectWindow::BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel,
                             uint32 flags, uint32 workspace)
    : BWindow(frame, title, look, feel, flags, workspace), daemon(-1),
      ask(create_sem(0, "direct ask")), answered(create_sem(0, "direct answered")),
      pending(nullptr), lastBounds{0, 0, -1, -1}, lastMode(0) {
    // Without its thread the server calls DirectConnected itself.
    if (ask >= 0 && answered >= 0) {
        daemon = spawn_thread(sDaemon, "direct connection", B_REAL_TIME_PRIORITY, this);
        if (daemon >= 0)
            resume_thread(daemon);
    }
    // The server knows the window already.
    WindowServer::Get().Run([this] { direct = true; });
}

BDirectWindow::~BDirectWindow() {
    // Off the server first, so that nothing more is delivered; then the
    // daemon ends.
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.RemoveWindow(this); });
    if (daemon >= 0) {
        pending = nullptr;
        release_sem(ask);
        wait_for_thread(daemon, nullptr);
    }
    delete_sem(ask);
    delete_sem(answered);
}

int32 BDirectWindow::sDaemon(void* window) {
    auto* self = static_cast<BDirectWindow*>(window);
    while (acquire_sem(self->ask) == B_OK && self->pending != nullptr) {
        self->DirectConnected(self->pending);
        release_sem(self->answered);
    }
    return 0;
}

void BDirectWindow::DirectConnected(direct_buffer_info*) {}

namespace {

struct Mode {
    uint32 space;
    int32 width, height, depth;
};

constexpr Mode kModes[] = {
    {B_8_BIT_640x480, 640, 480, 8},   {B_8_BIT_800x600, 800, 600, 8},
    {B_8_BIT_1024x768, 1024, 768, 8}, {B_16_BIT_640x480, 640, 480, 16},
    {B_16_BIT_800x600, 800, 600, 16}, {B_16_BIT_1024x768, 1024, 768, 16},
};

// 640x480 at 8 bits, with space 0, for a space no mode has.
Mode ModeOf(uint32 space) {
    for (const Mode& mode : kModes)
        if (mode.space == space)
            return mode;
    return {0, 640, 480, 8};
}

BRect FrameOf(uint32 space) {
    const Mode mode = ModeOf(space);
    return BRect(0, 0, float(mode.width - 1), float(mode.height - 1));
}

} // namespace

BWindowScreen::BWindowScreen(const char* title, uint32 space, status_t* error, bool)
    : BWindow(FrameOf(space), title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
      modeWidth(ModeOf(space).width), modeHeight(ModeOf(space).height),
      modeDepth(ModeOf(space).depth), card{}, connected(false) {
    card.version = 2;
    std::memcpy(card.rgba_order, "bgra", 4);
    bool marked = false;
    WindowServer::Get().Run([this, &marked] { fullScreen = marked = true; });
    // Until the application sets its colours, a grey ramp.
    for (int32 i = 0; i < 256; ++i)
        colors[i] = {uint8(i), uint8(i), uint8(i), 255};
    // Without memory for its messages or its mode the screen would never
    // connect.
    if (error != nullptr)
        *error = ModeOf(space).space == 0      ? B_BAD_VALUE
                 : !marked || !TakesMessages() ? B_NO_MEMORY
                                               : B_OK;
}

BWindowScreen::~BWindowScreen() {
    // Off the screen while the server still sees a full-screen window.
    Hide();
    Sync();
}

void BWindowScreen::Hide() {
    Lock();
    Disconnect();
    Unlock();
    BWindow::Hide();
}

void BWindowScreen::Connect() {
    {
        std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
        if (connected || !WindowServer::Get().ScreenIsUp(this))
            return;
        card.frame_buffer = nuv_desktop::FrameBuffer();
        card.bytes_per_row = int16(nuv_desktop::BytesPerRow());
        card.bits_per_pixel = int16(modeDepth == 15 ? 16 : modeDepth);
        card.width = int16(modeWidth);
        card.height = int16(modeHeight);
        connected = true;
    }
    ScreenConnected(true);
}

void BWindowScreen::Disconnect() {
    {
        std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
        if (!connected)
            return;
    }
    ScreenConnected(false);
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    connected = false;
}

graphics_card_info* BWindowScreen::CardInfo() {
    std::lock_guard<std::recursive_mutex> guard(WindowServer::Get().State());
    return connected ? &card : nullptr;
}

void BWindowScreen::SetColorList(const rgb_color* list, int32 first, int32 last) {
    WindowServer& server = WindowServer::Get();
    server.Run([&] {
        for (int32 i = first; i <= last; ++i)
            if (i >= 0 && i < 256)
                colors[i] = list[i - first];
        server.ScreenColors(this);
    });
}

void BWindowScreen::ScreenConnected(bool) {}
