// The Linux and BeOS back-buffer swap: handing in the current buffer again
// changes nothing, not even the pitch. No buffer, or rows shorter than the
// picture, is refused: the conversions would read outside it.

#include <cstdlib>

#include "NuvLib/Screen.h"
#include "display/Backend.h"
#include "display/ScreenCommon.h"

bool Nuv_ScreenSetBackBuffer(void* buffer, int32_t pitch) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !Nuv_ScreenBackBufferFits(s, buffer, pitch)) {
        return false;
    }
    if (buffer != s->buffer) {
        // The old buffer goes only once no presentation reads it (the BeOS
        // blitter may be converting it): under the game's hold, or one
        // taken here.
        Nuv_BackBufferDesc held;
        const bool take = Nuv_LoadShared(s->locked) == 0;
        if (take && !Nuv_ScreenGetBackBuffer(&held)) {
            return false;
        }
        std::free(s->buffer);
        s->buffer = static_cast<uint8_t*>(buffer);
        s->pitch = pitch;
        if (take) {
            Nuv_ScreenReleaseBackBuffer();
        }
    }
    return true;
}
