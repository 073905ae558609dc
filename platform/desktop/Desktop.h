#ifndef NUV_PLATFORM_DESKTOP_H
#define NUV_PLATFORM_DESKTOP_H

/** @file
    The simulated desktop behind the stand-in platform layers: one frame
    buffer per process, its palette, a pointer and a keyboard, and an
    optional X11 viewer that shows the frame buffer and feeds a real window's
    input back in. A layer draws into the frame buffer (or lets a game do it),
    registers a compose hook to bring it up to date before it is read or
    shown, and an input sink that receives every key and pointer event.

    Every function may be called from any thread. The hooks are called with
    no desktop lock held. */

#include <cstdint>
#include <string>
#include <vector>

#define NUV_DESKTOP_API __attribute__((visibility("default")))

namespace nuv_desktop {

/* Frame-buffer pixel layouts, by depth: 8 palette indices; 15 0RRRRRGG
    GGGBBBBB and 16 RRRRRGGGGGGBBBBB as native 16-bit words; 32 0x00RRGGBB as
    native 32-bit words. */

/** (Re)creates the desktop: width x height pixels of depth bits (8, 15, 16
    or 32), cleared to 0, the palette to black. Returns false for another
    depth or a size outside 1..8192. Starts the viewer when it is enabled and
    not running. Any frame-buffer pointer taken before is invalid after. */
NUV_DESKTOP_API bool Configure(int32_t width, int32_t height, int32_t depth);
/** Stops the viewer and frees the frame buffer; the hooks stay registered. */
NUV_DESKTOP_API void Destroy();

NUV_DESKTOP_API int32_t Width();
NUV_DESKTOP_API int32_t Height();
NUV_DESKTOP_API int32_t Depth();
NUV_DESKTOP_API int32_t BytesPerRow();
/** The first byte of row 0; null before Configure. Write it under Lock. */
NUV_DESKTOP_API uint8_t* FrameBuffer();

/** A recursive lock around the frame buffer, its size and the palette. */
NUV_DESKTOP_API void Lock();
NUV_DESKTOP_API void Unlock();
class LockGuard {
  public:
    LockGuard() { Lock(); }
    ~LockGuard() { Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
};

/** The 256-entry palette of the 8-bit mode, entries 0x00RRGGBB. */
NUV_DESKTOP_API void SetPalette(int32_t first, int32_t count, const uint32_t* colors);
NUV_DESKTOP_API uint32_t PaletteEntry(int32_t index);

/** Writes width x height 0x00RRGGBB pixels (rows width apart) into the
    frame buffer from its upper-left corner, at its depth: components cut
    to 5 or 6 bits, or at depth 8 the palette entry of that colour (the
    lowest index among equals) or else the nearest one. */
NUV_DESKTOP_API void WritePixels(const uint32_t* pixels, int32_t width, int32_t height);
/** How a 0x00RRGGBB colour shows on the screen at the depth and palette in
    effect (itself before Configure). */
NUV_DESKTOP_API uint32_t ShownColour(uint32_t colour);

/** Called before every read-back and every viewer refresh, so that a layer
    that keeps its windows' pixels elsewhere can compose them into the frame
    buffer. Null removes it. */
using ComposeHook = void (*)(void* user);
NUV_DESKTOP_API void SetComposeHook(ComposeHook hook, void* user);

/** The whole screen as width * height 0x00RRGGBB pixels, row by row, after
    the compose hook (through the palette at depth 8), with the size it has.
    Empty before Configure. */
NUV_DESKTOP_API std::vector<uint32_t> ReadScreen(int32_t* width = nullptr,
                                                 int32_t* height = nullptr);
/** ReadScreen written as an 8-bit RGB PNG; false when it cannot be written. */
NUV_DESKTOP_API bool WritePng(const std::string& path);
/** Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB pixels; false on error. */
NUV_DESKTOP_API bool ReadPng(const std::string& path, int32_t* width, int32_t* height,
                             std::vector<uint32_t>* pixels);

/** A line of text as window decorations show it, in the desktop's 5x7
    pixel font (one blank column between characters; a character outside
    printable ASCII shows as '?'): width x height bytes, 1 where the text
    is inked, row by row. */
NUV_DESKTOP_API std::vector<uint8_t> RenderText(const std::string& text, int32_t* width,
                                                int32_t* height);

/** Input. Buttons are numbered 1 (left), 2 (middle), 3 (right); the button
    mask has bit n-1 set while button n is down. */
enum class EventKind { KeyDown, KeyUp, PointerMove, ButtonDown, ButtonUp, CloseRequest };

struct InputEvent {
    EventKind kind;
    uint32_t keysym;  /**< key events: X keysym as typed (shifted) */
    uint32_t keycap;  /**< key events: X keysym of the unshifted key */
    uint32_t code;    /**< key events: physical key, an X keycode (evdev + 8) */
    bool repeat;      /**< KeyDown of a key already held */
    int32_t x, y;     /**< pointer position in desktop pixels after the event */
    uint32_t button;  /**< button events: 1..3 */
    uint32_t buttons; /**< button mask after the event */
};

/** Receives every event, injected or from the viewer, after the simulated
    devices have been updated. Null removes it. */
using InputSink = void (*)(const InputEvent& event, void* user);
NUV_DESKTOP_API void SetInputSink(InputSink sink, void* user);

/** Key down or up. A down of a held key is a repeat; an up of a key not held
    is dropped. */
NUV_DESKTOP_API void InjectKey(uint32_t keysym, uint32_t keycap, uint32_t code, bool down);
/** Moves the pointer (clamped to the desktop). */
NUV_DESKTOP_API void InjectPointerMove(int32_t x, int32_t y);
/** Presses or releases a button where the pointer is; a press of a held
    button or a release of a free one is dropped. */
NUV_DESKTOP_API void InjectButton(uint32_t button, bool down);
/** The window manager's close request of the viewer window. */
NUV_DESKTOP_API void InjectCloseRequest();

struct PointerState {
    int32_t x, y;
    uint32_t buttons;
};
NUV_DESKTOP_API PointerState Pointer();
/** Whether the pointer shows (true until a layer says otherwise): a layer
    hides it where its platform would, over a window that hid its cursor.
    The viewer draws it; read-backs leave it out, as a graphics card's
    pointer sprite is not in the frame buffer. */
NUV_DESKTOP_API void SetPointerVisible(bool visible);
NUV_DESKTOP_API bool PointerVisible();
/** Warps the pointer without an event (clamped to the desktop). */
NUV_DESKTOP_API void SetPointerPosition(int32_t x, int32_t y);
NUV_DESKTOP_API bool KeyHeldByCode(uint32_t code);
NUV_DESKTOP_API bool KeyHeldBySym(uint32_t keycap);
/** Physical codes of all held keys, in the order they went down. */
NUV_DESKTOP_API std::vector<uint32_t> HeldKeys();

/** The viewer: a plain X11 window of the desktop's size on $DISPLAY, redrawn
    at about 60 Hz, whose keys, pointer and close button come in as events.
    Enabled by SetViewerEnabled(true) or by NUV_DESKTOP_VIEWER=1 in the
    environment; nothing connects to X while it is not enabled. */
NUV_DESKTOP_API void SetViewerEnabled(bool enabled);
NUV_DESKTOP_API bool ViewerEnabled();
/** Starts the viewer now (with this window title); false without DISPLAY,
    without a desktop, or when the X server cannot be reached. */
NUV_DESKTOP_API bool StartViewer(const std::string& title);
NUV_DESKTOP_API void StopViewer();
NUV_DESKTOP_API bool ViewerRunning();
/** Title for a viewer started by Configure. */
NUV_DESKTOP_API void SetViewerTitle(const std::string& title);

} // namespace nuv_desktop

#endif
