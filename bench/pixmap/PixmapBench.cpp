// Speed of the pixel routines over the work of a frame: whole 320 x 200 and
// 640 x 480 back buffers and a 32 x 32 sprite. Each operation is measured
// for the portable routine, the hand-written one where there is one, the
// same operation done by SDL2, and memset or memcpy of the destination's
// bytes as the bound; the table gives megapixels per second (destination
// pixels) and the ratios to SDL2 and to the bound, all from this run.
//
// Sizes are those of the source; a two-times conversion writes four times
// as many destination pixels.

#include "NuvLib/Pixmap.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Frame {
    int w, h;
    const char* name;
};

struct Candidate {
    std::string name;
    std::function<void()> run;
};

struct Row {
    std::string operation;
    const char* frame;
    std::vector<std::pair<std::string, double>> results;
};

std::vector<Row> rows;

using Clock = std::chrono::steady_clock;

// Iterations of run that take long enough to dwarf the clock.
long calibrate(const std::function<void()>& run) {
    run(); // warm the caches and any tables built on first use
    for (long iterations = 1;; iterations *= 2) {
        const auto start = Clock::now();
        for (long i = 0; i < iterations; ++i)
            run();
        if (Clock::now() - start > std::chrono::milliseconds(10))
            return iterations;
    }
}

// Measures the candidates, SDL2's way and the bound for one operation. The
// machine is shared, so they take turns over several rounds and each keeps
// its best round: a busy spell then slows all of them, not one.
void measure(const std::string& operation, const Frame& frame, double pixels,
             std::vector<Candidate> candidates, const std::function<void()>& sdl,
             const std::function<void()>& bound) {
    candidates.push_back({"SDL2", sdl});
    candidates.push_back({"bound", bound});
    std::vector<long> iterations;
    for (const Candidate& c : candidates)
        iterations.push_back(calibrate(c.run));
    std::vector<double> best(candidates.size(), 0.0);
    for (int round = 0; round < 15; ++round)
        for (size_t k = 0; k < candidates.size(); ++k) {
            const auto start = Clock::now();
            for (long i = 0; i < iterations[k]; ++i)
                candidates[k].run();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            best[k] = std::max(best[k], pixels * iterations[k] / seconds / 1e6);
        }
    Row row{operation, frame.name, {}};
    for (size_t k = 0; k < candidates.size(); ++k)
        row.results.push_back({candidates[k].name, best[k]});
    rows.push_back(row);
    std::fprintf(stderr, "measured %s %s\n", operation.c_str(), frame.name);
}

void printTable() {
    std::printf("| operation | frame | routine | MP/s | x SDL2 | x bound |\n");
    std::printf("|---|---|---|---:|---:|---:|\n");
    for (const Row& row : rows) {
        const double sdl = row.results[row.results.size() - 2].second;
        const double bound = row.results.back().second;
        for (const auto& [name, mps] : row.results)
            std::printf("| %s | %s | %s | %.0f | %.2f | %.2f |\n", row.operation.c_str(), row.frame,
                        name.c_str(), mps, mps / sdl, mps / bound);
    }
}

SDL_Surface* surface(int w, int h, Uint32 format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format);
    if (!s) {
        std::fprintf(stderr, "SDL_CreateRGBSurfaceWithFormat: %s\n", SDL_GetError());
        std::exit(1);
    }
    return s;
}

void check(int result, const char* call) {
    if (result != 0) {
        std::fprintf(stderr, "%s: %s\n", call, SDL_GetError());
        std::exit(1);
    }
}

template <typename Pixel> Pixel* pixelsOf(SDL_Surface* s) {
    return static_cast<Pixel*>(s->pixels);
}

template <typename Pixel> int32_t pitchOf(SDL_Surface* s) {
    return s->pitch / int32_t(sizeof(Pixel));
}

void benchFrame(const Frame& f, std::mt19937& rng) {
    const double pixels = double(f.w) * f.h;
    // The source: random indices in an 8-bit surface with a random palette.
    SDL_Surface* src = surface(f.w, f.h, SDL_PIXELFORMAT_INDEX8);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            pixelsOf<uint8_t>(src)[y * src->pitch + x] = uint8_t(rng());
    SDL_Color colours[256];
    for (SDL_Color& c : colours)
        c = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    const uint8_t* s = pixelsOf<uint8_t>(src);
    const int32_t sp = src->pitch;

    // The same colours as this library's tables hold them.
    std::vector<uint32_t> pal32(256);
    std::vector<uint16_t> pal16(256);
    std::vector<uint8_t> pal8(256);
    for (int i = 0; i < 256; ++i) {
        const SDL_Color& c = colours[i];
        pal32[i] = uint32_t(c.r) << 16 | c.g << 8 | c.b;
        pal16[i] = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
        pal8[i] = uint8_t(255 - i);
    }

    // One-times conversions to 16 and 32 bits.
    SDL_Surface* d16 = surface(f.w, f.h, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* d32 = surface(f.w, f.h, SDL_PIXELFORMAT_XRGB8888);
    auto memsetOf = [](SDL_Surface* d) {
        return [d] { std::memset(d->pixels, 1, size_t(d->pitch) * d->h); };
    };
    auto blit = [](SDL_Surface* from, SDL_Surface* to) {
        return
            [from, to] { check(SDL_BlitSurface(from, nullptr, to, nullptr), "SDL_BlitSurface"); };
    };
    // SDL2 cannot scale while it converts from a palette; its cheapest way
    // is a one-times blit into the destination's format and a nearest-pixel
    // stretch of that (what SDL_BlitScaled does between equal formats).
    auto scaledBlit = [](SDL_Surface* from, SDL_Surface* between, SDL_Surface* to) {
        return [from, between, to] {
            check(SDL_BlitSurface(from, nullptr, between, nullptr), "SDL_BlitSurface");
            check(SDL_SoftStretch(between, nullptr, to, nullptr), "SDL_SoftStretch");
        };
    };
    measure(
        "8 to 16, 1x", f, pixels,
        {{"portable",
          [&] {
              Nuv_C_PixmapConvertRect8to16(s, sp, pixelsOf<uint16_t>(d16), pitchOf<uint16_t>(d16),
                                           0, 0, f.w, f.h, pal16.data());
          }},
         {"x86",
          [&] {
              Nuv_X86_PixmapConvertRect8to16(s, sp, pixelsOf<uint16_t>(d16), pitchOf<uint16_t>(d16),
                                             0, 0, f.w, f.h, pal16.data());
          }}},
        blit(src, d16), memsetOf(d16));
    measure(
        "8 to 32, 1x", f, pixels,
        {{"portable",
          [&] {
              Nuv_C_PixmapConvertRect8to32(s, sp, pixelsOf<uint32_t>(d32), pitchOf<uint32_t>(d32),
                                           0, 0, f.w, f.h, pal32.data());
          }},
         {"x86",
          [&] {
              Nuv_X86_PixmapConvertRect8to32(s, sp, pixelsOf<uint32_t>(d32), pitchOf<uint32_t>(d32),
                                             0, 0, f.w, f.h, pal32.data());
          }}},
        blit(src, d32), memsetOf(d32));

    // The 8-to-8 conversion through a table; SDL2 maps between two palettes.
    SDL_Surface* d8 = surface(f.w, f.h, SDL_PIXELFORMAT_INDEX8);
    SDL_Color reversed[256];
    for (int i = 0; i < 256; ++i)
        reversed[i] = colours[255 - i];
    SDL_SetPaletteColors(d8->format->palette, reversed, 0, 256);
    measure("8 to 8, 1x", f, pixels,
            {{"portable",
              [&] {
                  Nuv_C_PixmapConvertRect8to8(s, sp, pixelsOf<uint8_t>(d8), d8->pitch, 0, 0, f.w,
                                              f.h, pal8.data());
              }}},
            blit(src, d8), memsetOf(d8));

    // Two-times conversions into surfaces of twice the size.
    SDL_Surface* e8 = surface(2 * f.w, 2 * f.h, SDL_PIXELFORMAT_INDEX8);
    SDL_SetPaletteColors(e8->format->palette, reversed, 0, 256);
    SDL_Surface* e16 = surface(2 * f.w, 2 * f.h, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* e32 = surface(2 * f.w, 2 * f.h, SDL_PIXELFORMAT_XRGB8888);
    measure("8 to 8, 2x", f, 4 * pixels,
            {{"portable",
              [&] {
                  Nuv_C_PixmapConvertRect8to8x2(s, sp, pixelsOf<uint8_t>(e8), e8->pitch, 0, 0,
                                                2 * f.w, 2 * f.h, pal8.data());
              }}},
            scaledBlit(src, d8, e8), memsetOf(e8));
    measure("8 to 16, 2x", f, 4 * pixels,
            {{"portable",
              [&] {
                  Nuv_C_PixmapConvertRect8to16x2(s, sp, pixelsOf<uint16_t>(e16),
                                                 pitchOf<uint16_t>(e16), 0, 0, 2 * f.w, 2 * f.h,
                                                 pal16.data());
              }}},
            scaledBlit(src, d16, e16), memsetOf(e16));
    measure("8 to 32, 2x", f, 4 * pixels,
            {{"portable",
              [&] {
                  Nuv_C_PixmapConvertRect8to32x2(s, sp, pixelsOf<uint32_t>(e32),
                                                 pitchOf<uint32_t>(e32), 0, 0, 2 * f.w, 2 * f.h,
                                                 pal32.data());
              }}},
            scaledBlit(src, d32, e32), memsetOf(e32));

    // Copies between 8-bit pixmaps of the same palette.
    SDL_Surface* c8 = surface(f.w, f.h, SDL_PIXELFORMAT_INDEX8);
    SDL_SetPaletteColors(c8->format->palette, colours, 0, 256);
    uint8_t* c = pixelsOf<uint8_t>(c8);
    const int32_t cp = c8->pitch;
    auto memcpyOf = [&] { std::memcpy(c8->pixels, src->pixels, size_t(cp) * f.h); };
    measure("copy", f, pixels,
            {{"portable", [&] { Nuv_C_PixmapCopyRect8(s, sp, c, cp, 0, 0, 0, 0, f.w, f.h); }},
             {"x86", [&] { Nuv_X86_PixmapCopyRect8(s, sp, c, cp, 0, 0, 0, 0, f.w, f.h); }}},
            blit(src, c8), memcpyOf);

    // Masked copy of a sprite-like source: a quarter of it transparent.
    SDL_Surface* m8 = surface(f.w, f.h, SDL_PIXELFORMAT_INDEX8);
    SDL_SetPaletteColors(m8->format->palette, colours, 0, 256);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            uint8_t& p = pixelsOf<uint8_t>(m8)[y * m8->pitch + x];
            p = rng() % 4 == 0 ? 0 : uint8_t(1 + rng() % 255);
        }
    SDL_SetColorKey(m8, SDL_TRUE, 0);
    const uint8_t* m = pixelsOf<uint8_t>(m8);
    const int32_t mp = m8->pitch;
    measure(
        "masked copy", f, pixels,
        {{"portable",
          [&] { Nuv_C_PixmapCopyRect8MaskSource(m, mp, c, cp, 0, 0, 0, 0, f.w, f.h, 0); }},
         {"x86", [&] { Nuv_X86_PixmapCopyRect8MaskSource(m, mp, c, cp, 0, 0, 0, 0, f.w, f.h, 0); }},
         {"MMX",
          [&] { Nuv_MMX_PixmapCopyRect8MaskSource(m, mp, c, cp, 0, 0, 0, 0, f.w, f.h, 0); }}},
        blit(m8, c8), memcpyOf);

    measure(
        "fill", f, pixels,
        {{"portable", [&] { Nuv_C_PixmapFillRect8(c, cp, 0, 0, f.w, f.h, 0x5A); }},
         {"x86", [&] { Nuv_X86_PixmapFillRect8(c, cp, 0, 0, f.w, f.h, 0x5A); }},
         {"MMX", [&] { Nuv_MMX_PixmapFillRect8(c, cp, 0, 0, f.w, f.h, 0x5A); }}},
        [&] { check(SDL_FillRect(c8, nullptr, 0x5A), "SDL_FillRect"); }, memsetOf(c8));

    for (SDL_Surface* surface : {src, d16, d32, d8, e8, e16, e32, c8, m8})
        SDL_FreeSurface(surface);
}

} // namespace

int main() {
    std::mt19937 rng(1);
    for (const Frame& f :
         {Frame{320, 200, "320x200"}, Frame{640, 480, "640x480"}, Frame{32, 32, "32x32 sprite"}})
        benchFrame(f, rng);
    printTable();
    return 0;
}
