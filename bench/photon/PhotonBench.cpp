// Photon layer benchmark: what the plain path costs the QNX deliverable. A
// palette image the size of a frame (1920x1080 at 1x, 3840x2160 at 2x) and
// a frame's worth of 64x64 rectangles are drawn into a window of that size
// and flushed, on the Photon thread; the cost per pixel is set beside
// memcpy of the same rows, 8-bit (what the game hands over) and 32-bit
// (what reaches the window).
//
//   nuv_photon_bench [--seconds S]   (S per measurement, default 1)

#include <photon/Draw.h>
#include <photon/Photon.h>
#include <photon/ScreenControl.h>
#include <photon/Window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double seconds = 1.0;

// Nanoseconds per pixel of `frame`, which handles `pixels` pixels, run for
// the set time.
double PerPixel(long pixels, const std::function<void()>& frame) {
    using Clock = std::chrono::steady_clock;
    frame(); // warm
    long frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return elapsed * 1e9 / double(frames) / double(pixels);
}

void Measure(int scale) {
    const int w = 1920 * scale, h = 1080 * scale;
    const long pixels = long(w) * h;
    PhCtlSetDesktopSize(w, h);
    const PhDim_t dim = {static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
    const PhPoint_t origin = {0, 0};
    const PtArg_t args[] = {{Pt_ARG_DIM, reinterpret_cast<long>(&dim), 0},
                            {Pt_ARG_POS, reinterpret_cast<long>(&origin), 0}};
    PtWidget_t* window = PtCreateWidget(PtWindow, nullptr, 2, args);
    PtRealizeWidget(window);
    PgSetRegion(PtWidgetRid(window));
    PgSetDrawBufferSize(0xFF00); // as the deliverable sets it

    std::vector<uint8_t> image(static_cast<size_t>(pixels));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7);
    const double whole = PerPixel(pixels, [&] {
        PgDrawImagemx(image.data(), Pg_IMAGE_PALETTE_BYTE, &origin, &dim, w, 0);
        PgFlush();
    });
    const double tiles = PerPixel(pixels, [&] {
        const PhDim_t tile = {64, 64};
        for (int y = 0; y + 64 <= h; y += 64)
            for (int x = 0; x + 64 <= w; x += 64) {
                const PhPoint_t at = {short(x), short(y)};
                PgDrawImagemx(image.data() + size_t(y) * w + x, Pg_IMAGE_PALETTE_BYTE, &at, &tile,
                              w, 0);
            }
        PgFlush();
    });
    const long tilePixels = long(w / 64 * 64) * (h / 64 * 64);
    std::vector<uint8_t> rows8(static_cast<size_t>(pixels));
    std::vector<uint32_t> rows32(static_cast<size_t>(pixels)), source32(rows32.size(), 0x123456);
    const double copy8 = PerPixel(pixels, [&] {
        for (int y = 0; y < h; ++y)
            std::memcpy(&rows8[size_t(y) * w], &image[size_t(y) * w], size_t(w));
    });
    const double copy32 = PerPixel(pixels, [&] {
        for (int y = 0; y < h; ++y)
            std::memcpy(&rows32[size_t(y) * w], &source32[size_t(y) * w], size_t(w) * 4);
    });
    std::printf("%dx%d (%dx): whole frame %.3f ns/pixel (%.2f ms/frame), 64x64 rectangles "
                "%.3f ns/pixel (%.2f ms/frame); memcpy of the rows 8-bit %.3f, 32-bit %.3f "
                "ns/pixel\n",
                w, h, scale, whole, whole * double(pixels) / 1e6,
                tiles * double(pixels) / double(tilePixels), tiles * double(pixels) / 1e6, copy8,
                copy32);
    PtDestroyWidget(window);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
    int count = 0;
    PtAppInit(nullptr, &count, nullptr, 0, nullptr);
    Measure(1);
    Measure(2);
    return 0;
}
