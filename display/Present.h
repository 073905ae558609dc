#ifndef NUV_DISPLAY_PRESENT_H
#define NUV_DISPLAY_PRESENT_H

// Frame presentation and pacing. Frame n is due n * 1000 / Nuv_ScreenFPS
// milliseconds after the start of the schedule; a frame more than one period
// late makes the next one skipped, at most two in a row. The schedule starts
// with the first presentation and again whenever the cap changes, from the
// end of the last paced frame (or, when that is more than one new period
// ago, one period before now), so that neither the old cap's frames nor a
// pause count under the new period.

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
    int32_t starttime = 0; // of the whole run, for the rate report
    bool started = false;
    int64_t frames = 0; // paced frames since starttime
    // The schedule in effect: its cap, start and frames. 64 bits so that
    // frames * 1000 stays exact beyond 2^31 / 1000 frames.
    int32_t schedulefps = 0;
    int32_t schedulestart = 0;
    int64_t scheduleframes = 0;
    // When the last paced frame ended, its sleep included.
    int32_t lastend = 0;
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
