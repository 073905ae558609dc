#ifndef BEKITS_WINDOWSCREEN_H
#define BEKITS_WINDOWSCREEN_H

/* Game Kit: a window that takes over the whole display in a mode of its
   own while it is shown on the current workspace, writing straight into
   the frame buffer. */

#include "GraphicsDefs.h"
#include "Window.h"

/* Screen spaces. */
enum : uint32 {
    B_8_BIT_640x480 = 1,
    B_8_BIT_800x600 = 2,
    B_8_BIT_1024x768 = 4,
    B_16_BIT_640x480 = 32,
    B_16_BIT_800x600 = 64,
    B_16_BIT_1024x768 = 128,
};

struct graphics_card_info {
    int16 version;
    int16 id;
    void* frame_buffer;
    char rgba_order[4]; /* the bytes of a 32-bit pixel in memory order */
    int16 flags;
    int16 bits_per_pixel;
    int16 bytes_per_row;
    int16 width;
    int16 height;
};

class BEKITS_EXPORT BWindowScreen : public BWindow {
  public:
    /* *error gets B_OK, or B_BAD_VALUE for an unknown space. */
    BWindowScreen(const char* title, uint32 space, status_t* error, bool debugging = false);
    ~BWindowScreen() override;

    /* Show switches the display to the screen's mode (on the current
       workspace); Hide disconnects the screen on the calling thread, then
       leaves the mode. */
    void Hide() override;
    /* Null while the screen is not connected. */
    graphics_card_info* CardInfo();
    /* Sets palette entries first to last of the mode. */
    void SetColorList(const rgb_color* list, int32 first = 0, int32 last = 255);

    /* Called on the window's thread, with the window locked, once the
       screen has become the active window in its mode (true), and before
       the frame buffer stops being usable (false): the mode is left, or the
       user shows another workspace, whose switch waits for the call. */
    virtual void ScreenConnected(bool active);

  private:
    friend class WindowServer;
    // Connects the screen if it is still the one shown in its mode, or
    // disconnects it; on the window's thread (Hide: the caller's).
    void Connect();
    void Disconnect();
    int32 modeWidth, modeHeight, modeDepth;
    rgb_color colors[256];
    graphics_card_info card;
    bool connected;
};

#endif
