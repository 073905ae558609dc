// The control interface of the window server and the simulated devices.

#include <algorithm>

#include "Application.h"
#include "BeKitsControl.h"
#include "Keyboard.h"
#include "WindowServer.h"
#include "platform/desktop/Desktop.h"

status_t bekits_set_desktop_mode(int32 width, int32 height, int32 depth) {
    WindowServer& server = WindowServer::Get();
    bool ok = false;
    server.Run([&] { ok = server.SetDesktopMode(width, height, depth); });
    return ok ? B_OK : B_BAD_VALUE;
}

void bekits_press_key(uint8 key) {
    if (uint32 code = DesktopCodeOfKey(key))
        nuv_desktop::InjectKey(0, 0, code, true);
}

void bekits_release_key(uint8 key) {
    if (uint32 code = DesktopCodeOfKey(key))
        nuv_desktop::InjectKey(0, 0, code, false);
}

void bekits_move_pointer(int32 x, int32 y) {
    nuv_desktop::InjectPointerMove(x, y);
}

void bekits_set_buttons(uint32 buttons) {
    // BeOS bits 0, 1, 2 are the desktop's buttons 1 (left), 3 (right), 2.
    nuv_desktop::InjectButton(1, buttons & 1);
    nuv_desktop::InjectButton(3, buttons & 2);
    nuv_desktop::InjectButton(2, buttons & 4);
}

int32 bekits_open_cover(int32 left, int32 top, int32 right, int32 bottom, uint32 rgb) {
    WindowServer& server = WindowServer::Get();
    int32 id = 0;
    server.Run([&] { id = server.OpenCover({left, top, right, bottom}, rgb); });
    return id;
}

void bekits_move_cover(int32 id, int32 left, int32 top) {
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.MoveCover(id, left, top); });
}

void bekits_close_cover(int32 id) {
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.CloseCover(id); });
}

void bekits_switch_workspace(uint32 workspace) {
    WindowServer& server = WindowServer::Get();
    server.Run([&] { server.SwitchWorkspace(workspace); });
}

void bekits_press_close_button(void) {
    nuv_desktop::InjectCloseRequest();
}

bool bekits_cursor_hidden(void) {
    return be_app != nullptr && be_app->IsCursorHidden();
}

int32 bekits_read_screen(uint32* pixels, int32 capacity, int32* width, int32* height) {
    WindowServer& server = WindowServer::Get();
    int32 w = 0, h = 0;
    // The size alone reads no pixel: it asks nothing of the server, so that
    // a window may ask it while the server waits for that window.
    if (!pixels) {
        nuv_desktop::LockGuard guard;
        w = nuv_desktop::Width();
        h = nuv_desktop::Height();
    } else {
        server.Run([&] {
            server.WithDirectAccessStopped([&] {
                const std::vector<uint32_t> screen = nuv_desktop::ReadScreen(&w, &h);
                if (capacity >= w * h)
                    std::copy(screen.begin(), screen.end(), pixels);
            });
        });
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return w * h;
}

bool bekits_write_png(const char* hostPath) {
    if (!hostPath)
        return false;
    WindowServer& server = WindowServer::Get();
    bool written = false;
    server.Run([&] {
        server.WithDirectAccessStopped([&] { written = nuv_desktop::WritePng(hostPath); });
    });
    return written;
}
