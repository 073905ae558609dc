// Display benchmark: frames presented per second and CPU time per frame on
// a private Xvfb of depth 24, for full-frame updates and for a typical
// frame of five moving 32x32 sprites, unpaced; then the same frames with
// the conversion alone (the routine table called straight into a buffer),
// so that the share of the X transfer shows.
//
//   nuv_display_bench [--seconds S]   (S per measurement, default 2)

#include <NuvLib.h>

#include "support/XvfbServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The CPU time of process pid so far, in milliseconds.
double CpuMs(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // utime and stime are fields 14 and 15, counted after the command's ')'.
    const char* p = std::strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                          &stime) != 2)
        return 0;
    return 1000.0 * static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

double WallMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of the whole process (game thread and input thread).
double ProcessCpuMs() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The library prints a rate line every 256 frames; it is kept out of the
// results.
class QuietStdout {
  public:
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        close(devnull);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

  private:
    int saved;
};

struct Case {
    const char* name;
    int32_t width, height, scale;
    bool sprites; // five 32x32 sprites, else the whole frame
};

constexpr int kSprites = 5;
constexpr int32_t kSpriteSize = 32;

// The frames a game would make: either the whole back buffer changes, or
// five sprites move and each leaves its old and its new rectangle.
class FrameMaker {
  public:
    explicit FrameMaker(const Case& c) : c(c) {
        for (int i = 0; i < kSprites; ++i)
            sprite[i] = {20 + 50 * i, 10 + 25 * i, 1 + i % 3, 2 - i % 2};
    }

    // Draws the next frame into the back buffer and lists what it changed.
    void Next(uint8_t* buffer, int32_t pitch, std::vector<Nuv_RectStruct>& changed) {
        changed.clear();
        ++frame;
        if (!c.sprites) {
            Nuv_PixmapFillRect8(buffer, pitch, 0, frame % c.height, c.width, 1, frame);
            changed.push_back({0, 0, c.width, c.height});
            return;
        }
        for (Sprite& s : sprite) {
            Nuv_PixmapFillRect8(buffer, pitch, s.x, s.y, kSpriteSize, kSpriteSize, 0);
            changed.push_back({s.x, s.y, s.x + kSpriteSize, s.y + kSpriteSize});
            s.x += s.vx;
            s.y += s.vy;
            if (s.x < 0 || s.x > c.width - kSpriteSize) {
                s.vx = -s.vx;
                s.x = std::clamp(s.x, 0, c.width - kSpriteSize);
            }
            if (s.y < 0 || s.y > c.height - kSpriteSize) {
                s.vy = -s.vy;
                s.y = std::clamp(s.y, 0, c.height - kSpriteSize);
            }
            Nuv_PixmapFillRect8(buffer, pitch, s.x, s.y, kSpriteSize, kSpriteSize, 200);
            changed.push_back({s.x, s.y, s.x + kSpriteSize, s.y + kSpriteSize});
        }
    }

  private:
    struct Sprite {
        int32_t x, y, vx, vy;
    };
    Case c;
    Sprite sprite[kSprites];
    int32_t frame = 0;
};

struct Result {
    double fps;
    double cpuMsPerFrame;
    double serverMsPerFrame;
};

// Runs frames for `seconds`, after a short warm-up.
template <typename Frame>
Result Measure(double seconds, const nuv_test::XvfbServer& x, Frame frame) {
    for (int i = 0; i < 30; ++i)
        frame();
    const double wall0 = WallMs(), cpu0 = ProcessCpuMs(), server0 = CpuMs(x.Pid());
    long frames = 0;
    do {
        for (int i = 0; i < 10; ++i)
            frame();
        frames += 10;
    } while (WallMs() - wall0 < seconds * 1000);
    const double wall = WallMs() - wall0;
    return {frames * 1000.0 / wall, (ProcessCpuMs() - cpu0) / frames,
            (CpuMs(x.Pid()) - server0) / frames};
}

// One frame presented by the library: draw, mark, flip.
Result MeasurePresented(const Case& c, double seconds, const nuv_test::XvfbServer& x) {
    FrameMaker maker(c);
    std::vector<Nuv_RectStruct> changed;
    return Measure(seconds, x, [&] {
        Nuv_BackBufferDesc bb;
        Nuv_ScreenGetBackBuffer(&bb);
        maker.Next(bb.buffer, bb.pitch, changed);
        for (const Nuv_RectStruct& r : changed)
            Nuv_ScreenAddModifiedRect(r.left, r.top, r.right, r.bottom);
        Nuv_ScreenReleaseBackBuffer();
        Nuv_ScreenFlip();
    });
}

// The same frames converted through the routine table into a buffer of
// the display's format, as the blit does before the transfer, and no more.
Result MeasureConversion(const Case& c, double seconds, const nuv_test::XvfbServer& x) {
    const Nuv_ScreenDesc& s = *Nuv_Screen;
    const int32_t bytes = (s.d_depth + 7) / 8;
    std::vector<uint8_t> back(static_cast<size_t>(c.width) * c.height);
    std::vector<uint8_t> display(static_cast<size_t>(c.width) * c.height * bytes * 4);
    const int32_t pitch = c.width * 2; // in display pixels, as the screen's image
    FrameMaker maker(c);
    std::vector<Nuv_RectStruct> changed;
    return Measure(seconds, x, [&] {
        maker.Next(back.data(), c.width, changed);
        for (Nuv_RectStruct r : changed) {
            r = {r.left * c.scale, r.top * c.scale, r.right * c.scale, r.bottom * c.scale};
            const int32_t w = r.right - r.left, h = r.bottom - r.top;
            const bool x2 = c.scale != 1;
            switch (s.d_depth) {
            case 8:
                (x2 ? Nuv_PixmapConvertRect8to8x2 : Nuv_PixmapConvertRect8to8)(
                    back.data(), c.width, display.data(), pitch, r.left, r.top, w, h, s.pal8);
                break;
            case 15:
            case 16:
                (x2 ? Nuv_PixmapConvertRect8to16x2 : Nuv_PixmapConvertRect8to16)(
                    back.data(), c.width, reinterpret_cast<uint16_t*>(display.data()), pitch,
                    r.left, r.top, w, h, s.d_depth == 15 ? s.pal15 : s.pal16);
                break;
            case 32:
                (x2 ? Nuv_PixmapConvertRect8to32x2 : Nuv_PixmapConvertRect8to32)(
                    back.data(), c.width, reinterpret_cast<uint32_t*>(display.data()), pitch,
                    r.left, r.top, w, h, s.pal32);
                break;
            }
        }
    });
}

int BenchMain(int argc, char** argv) {
    double seconds = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(0.1, std::atof(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    nuv_test::XvfbServer x({"-screen", "0", "1280x1024x24"});
    if (!x.display) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }

    const Case cases[] = {
        {"640x480 1x, full frame", 640, 480, 1, false},
        {"320x200 2x, full frame", 320, 200, 2, false},
        {"640x480 1x, five 32x32 sprites", 640, 480, 1, true},
        {"320x200 2x, five 32x32 sprites", 320, 200, 2, true},
    };
    // Unpaced: a cap no frame can reach, and every frame presented.
    Nuv_ScreenSetMaxFPS(1000000);
    Nuv_ScreenSkipEnable(false);

    int32_t depth = 0;
    std::vector<std::pair<Result, Result>> results;
    for (const Case& c : cases) {
        QuietStdout quiet;
        Nuv_ScreenCreate("display bench", c.width, c.height, 8);
        Nuv_ColorEntry grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = {i, i, i};
        Nuv_ScreenSetColorList(grey, 0, 256, 0);
        Nuv_ScreenShow(true);
        Nuv_ScreenSetScale(c.scale);
        depth = Nuv_Screen->d_depth;
        const Result presented = MeasurePresented(c, seconds, x);
        const Result converted = MeasureConversion(c, seconds, x);
        Nuv_ScreenClose();
        results.push_back({presented, converted});
    }

    std::printf("Xvfb %s, depth 24 (%d bits per display pixel), %.1f s per figure\n\n",
                x.name.c_str(), depth, seconds);
    std::printf("| frame | presented fps | CPU ms/frame (game process) | Xvfb CPU ms/frame "
                "| conversion alone: fps | conversion ms/frame | conversion share of a "
                "presented frame |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& p = results[i].first;
        const Result& v = results[i].second;
        std::printf("| %s | %.0f | %.3f | %.3f | %.0f | %.3f | %.0f%% |\n", cases[i].name, p.fps,
                    p.cpuMsPerFrame, p.serverMsPerFrame, v.fps, v.cpuMsPerFrame,
                    100.0 * v.cpuMsPerFrame * p.fps / 1000.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, BenchMain);
}
