#include <algorithm>
#include <cstdio>
#include <limits>

#include "NuvLib/Screen.h"
#include "display/Present.h"

Nuv_FramePacer::Nuv_FramePacer(Nuv_PaceClock clock) : clock(clock) {}

void Nuv_FramePacer::Start() {
    if (!started) {
        starttime = clock.now();
        schedulestart = lastend = starttime;
        schedulefps = Nuv_ScreenFPS;
        started = true;
    }
}

// Milliseconds since the start; unsigned subtraction keeps a wrapped clock
// meaningful.
static int32_t Since(int32_t now, int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start));
}

int32_t Nuv_FramePacer::EndFrame() {
    frames += 1;
    const int32_t fps = Nuv_ScreenFPS;
    const int32_t now = clock.now();
    if (fps != schedulefps) {
        schedulefps = fps;
        // From the end of the last frame, or after a time without flips
        // from now: a pause is not made up under the new cap.
        const int32_t period = fps > 0 ? 1000 / fps : 0;
        schedulestart = Since(now, lastend) > period
                            ? static_cast<int32_t>(static_cast<uint32_t>(now) - uint32_t(period))
                            : lastend;
        scheduleframes = 0;
    }
    scheduleframes += 1;
    // A cap of 0 or less means no cap: every frame is on time.
    int64_t ahead = 0;
    if (fps > 0) {
        ahead = scheduleframes * 1000 / fps - Since(now, schedulestart);
        ahead = std::max<int64_t>(ahead, std::numeric_limits<int32_t>::min());
        ahead = std::min<int64_t>(ahead, std::numeric_limits<int32_t>::max());
    }
    lastend = static_cast<int32_t>(static_cast<uint32_t>(now) +
                                   static_cast<uint32_t>(std::max<int64_t>(ahead, 0)));

    if ((frames & 0xff) == 0xff) {
        const int32_t elapsed = Since(clock.now(), starttime);
        std::printf("%g fps, skipped %d\n", static_cast<double>(frames) / (elapsed / 1000.0),
                    skippedframes);
        skippedframes = 0;
    }

    if (Nuv_ScreenSkipEnabled == 0) {
        skipnext = 0;
        return static_cast<int32_t>(ahead);
    }
    if (skipnext) {
        skippedframes += 1;
    }
    if (fps > 0 && ahead < -1000 / fps) {
        skiprow = skipnext ? skiprow + 1 : 1;
        skipnext = skiprow <= 2;
    } else {
        skipnext = 0;
    }
    return static_cast<int32_t>(ahead);
}
