#ifndef NUV_PLATFORM_PHOTON_SCREEN_H
#define NUV_PLATFORM_PHOTON_SCREEN_H

// The layer's windows, drawing and overlay share this state; not part of
// its interface. Everything here is guarded by ScreenLock().

#include <mutex>
#include <string>
#include <vector>

#include "photon/Video.h"
#include "platform/desktop/Desktop.h"
#include "photon/Window.h"

struct PtWidget {
    struct Handler {
        unsigned long mask;
        PtCallbackF_t fn;
        void* data;
    };
    bool isWindow = false;
    bool realized = false;
    long rid = 0;
    PhPoint_t pos = {0, 0};
    PhDim_t dim = {1, 1};
    long cursorType = 0;
    long cursorColor = 0;
    long res2002 = 0;
    unsigned long windowFlags = 0, notifyFlags = 0;
    unsigned long renderFlags = Ph_WM_RENDER_BORDER | Ph_WM_RENDER_RESIZE | Ph_WM_RENDER_TITLE |
                                Ph_WM_RENDER_MENU | Ph_WM_RENDER_MIN | Ph_WM_RENDER_MAX;
    std::string title;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(1, 0); // dim.w x dim.h
    std::vector<Handler> windowCallbacks;
    std::vector<Handler> eventHandlers;
};

namespace nuv_photon {

std::recursive_mutex& ScreenLock();

// Realized windows and the others, back to front.
std::vector<PtWidget*>& Windows();
PtWidget* WindowByRid(long rid);
// The frontmost realized window at that desktop pixel, or null.
PtWidget* WindowAt(int x, int y);
// The frontmost realized window, or null.
PtWidget* FrontWindow();

// Creates the desktop at its configured size on first use, with the
// layer's compose hook and input sink.
void EnsureDesktop();

// The colour PgGetOverlayChromaColor reports.
constexpr PgColor_t kOverlayChroma = 0xFF00FF;

// The overlay as last configured, for composing: one plane for an RGB
// format, the Y, U and V planes for YV12.
struct Overlay {
    struct Plane {
        PdOffscreenContext_t context{};
        std::vector<uint8_t> bytes;
    };
    PgVideoChannel_t* channel = nullptr;
    PgScalerProps_t props{};
    bool configured = false;
    Plane planes[3];
};
Overlay& TheOverlay();

// Turns the desktop's input into Photon events for the windows.
void DesktopSink(const nuv_desktop::InputEvent& event, void* user);

// The palette handed to PgSetPalette.
const PgColor_t* Palette();

// Pending drawing of a window that was destroyed goes nowhere.
void ForgetDrawing(long rid);

} // namespace nuv_photon

#endif
