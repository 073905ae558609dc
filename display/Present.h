#ifndef NUV_DISPLAY_PRESENT_H
#define NUV_DISPLAY_PRESENT_H

// Frame presentation and pacing. Frame n is due n * 1000 / Nuv_ScreenFPS
// milliseconds after the first presentation; a frame more than one period
// late makes the next one skipped, at most two in a row.

#include <cstdint>

struct Nuv_PaceClock {
    int32_t (*now)(); // milliseconds
    int32_t (*sleep)(int32_t ms);
};

class Nuv_FramePacer {
  public:
    explicit Nuv_FramePacer(Nuv_PaceClock clock);

    // Takes the start of the schedule on the first call.
    void Start();
    // The coming presentation must not present.
    bool SkipPending() const { return skipnext != 0; }
    // Counts a paced frame, reports the rate every 256 frames, decides
    // whether the next frame is skipped, and returns how many milliseconds
    // this frame is ahead of the schedule (negative when late).
    int32_t EndFrame();
    void Sleep(int32_t ms) { clock.sleep(ms); }

  private:
    Nuv_PaceClock clock;
    int32_t starttime = 0;
    bool started = false;
    // 64 bits so that frames * 1000 stays exact beyond 2^31 / 1000 frames.
    int64_t frames = 0;
    int32_t skipnext = 0;
    int32_t skiprow = 0;
    int32_t skippedframes = 0;
};

// The pacer of Nuv_ScreenFlip; tests replace it to run on their own clock.
Nuv_FramePacer& Nuv_ScreenPacer();

// Presents unless a skip is pending; with `pace` nonzero also paces the
// frame and returns how far it is ahead of the schedule, else returns 0.
int32_t Nuv_ScreenDirectBlit(int32_t pace);

#endif
