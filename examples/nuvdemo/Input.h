#ifndef NUVDEMO_INPUT_H
#define NUVDEMO_INPUT_H

/* Input arrives through the library's hooks, which run on the library's
   input thread while the game runs its own loop; the hooks only record what
   happened, under a lock, and the game takes the record once per frame. */

#include <NuvLib.h>

#include <cstdint>

namespace demo {

constexpr int kMaxClicks = 8;

struct InputFrame {
    bool left = false, right = false, up = false, down = false; /* arrow keys held */
    bool pointerSeen = false; /* the pointer has moved over the window */
    int32_t pointerX = 0, pointerY = 0;
    int fires = 0;        /* Space presses */
    int musicToggles = 0; /* M presses */
    int clicks = 0;
    int32_t clickX[kMaxClicks] = {}, clickY[kMaxClicks] = {};
    bool redraw = false;            /* the window must be presented again ... */
    Nuv_RectStruct redrawRect = {}; /* ... in this part, in back-buffer pixels */
    bool quit = false;
};

/* Installs the hooks; call before the screen is shown. */
void InputStart();
/* The state of the keys and the pointer, and the events since the previous
   call. */
InputFrame InputTake();
/* After the screen is closed: no hook runs any more. */
void InputStop();

} // namespace demo

#endif
