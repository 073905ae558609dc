// The Linux and BeOS back-buffer swap: handing in the current buffer again
// changes nothing, not even the pitch. No buffer, or rows shorter than the
// picture, is refused: the conversions would read outside it.

#include <cstdlib>

#include "NuvLib/Screen.h"
#include "display/ScreenCommon.h"

bool Nuv_ScreenSetBackBuffer(void* buffer, int32_t pitch) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    if (!s || !Nuv_ScreenBackBufferFits(s, buffer, pitch)) {
        return false;
    }
    if (buffer != s->buffer) {
        std::free(s->buffer);
        s->buffer = static_cast<uint8_t*>(buffer);
        s->pitch = pitch;
    }
    return true;
}
