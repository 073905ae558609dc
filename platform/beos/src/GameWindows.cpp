// Game Kit: direct-access and full-screen windows.

#include <cstring>

#include "DirectWindow.h"
#include "WindowScreen.h"
#include "WindowServer.h"

BDirectWindow::BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel,
                             uint32 flags, uint32 workspace)
    : BWindow(frame, title, look, feel, flags, workspace) {
    // The server knows the window already.
    WindowServer::Get().Run([this] { direct = true; });
}

BDirectWindow::~BDirectWindow() {}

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
    WindowServer::Get().Run([this] { fullScreen = true; });
    // Until the application sets its colours, a grey ramp.
    for (int32 i = 0; i < 256; ++i)
        colors[i] = {uint8(i), uint8(i), uint8(i), 255};
    if (error != nullptr)
        *error = ModeOf(space).space != 0 ? B_OK : B_BAD_VALUE;
}

BWindowScreen::~BWindowScreen() {
    Hide();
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
