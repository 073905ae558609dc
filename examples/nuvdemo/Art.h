#ifndef NUVDEMO_ART_H
#define NUVDEMO_ART_H

/* The demo's pictures: its palette, a 5x7 font, the sprites and the static
   background, all made in code so that the demo needs no data files. */

#include <NuvLib.h>

#include <cstdint>
#include <vector>

namespace demo {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;

/* Screen layout: a title band at the top whose colours cycle, the play
   field, and a status bar at the bottom. */
constexpr int32_t kBandHeight = 16;
constexpr int32_t kStatusTop = 190;
constexpr int32_t kPlayTop = kBandHeight;
constexpr int32_t kPlayBottom = kStatusTop;
/* The help lines at the top of the play field, which the gems keep clear
   of: the keys the library takes differ between the deliverables. */
constexpr int32_t kHelpTop = kPlayTop + 6;
constexpr const char* kHelpText[] = {
    "ARROWS MOVE  SPACE FIRES  CLICK PLAYS",
#if defined(NUV_PLATFORM_QNX) || defined(NUV_PLATFORM_BEOS)
    "M MUTES MUSIC  ESC QUITS",
    "KEYPAD + SCALES  KEYPAD ENTER FULL SCREEN",
#else
    "M MUTES MUSIC  KEYPAD ENTER SCALES  ESC QUITS",
#endif
};
constexpr int32_t kHelpLines = sizeof kHelpText / sizeof kHelpText[0];
constexpr int32_t kBallTop = kHelpTop + kHelpLines * 10;

/* Colour indices. Index 0 is black on screen and transparent in sprites. */
enum : uint8_t {
    kTransparent = 0,
    kOutline = 1,
    kWhite = 2,
    kLightGrey = 3,
    kGrey = 4,
    kDarkGrey = 5,
    kRed = 6,
    kOrange = 7,
    kYellow = 8,
    kCyan = 9,
    kBlue = 10,
    kGreen = 11,
    kBallRamps = 16, /* three ramps of three shades */
    kBandFirst = 32, /* the cycling colours of the title band */
    kSkyFirst = 96,  /* the play field's gradient */
    kStarDim = 160,
    kStarBright = 161,
};
constexpr int32_t kBallRampCount = 3;
constexpr int32_t kBandCount = 64;
constexpr int32_t kSkyCount = 64;

/* An 8-bit picture: one colour index per pixel, rows of `width` bytes. */
struct Pixmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

/* The game's colours; the band entries hold the colours of phase 0. */
void BasePalette(Nuv_ColorEntry palette[256]);
/* The band's colours, a hue wheel turned by `phase` steps. */
void BandColours(int32_t phase, Nuv_ColorEntry band[kBandCount]);

Pixmap ShipSprite();
Pixmap BallSprite(int32_t ramp);
Pixmap BulletSprite();
Pixmap SparkSprite();
Pixmap PointerSprite();

/* The picture behind the sprites: band, title, sky, stars, help lines and
   an empty status bar. */
Pixmap Background();

constexpr int32_t kGlyphWidth = 6; /* 5 columns and a gap */
constexpr int32_t kGlyphHeight = 8;
/* Draws upper-case text, digits and punctuation; other characters stay
   blank. */
void DrawText(Pixmap& dst, int32_t x, int32_t y, const char* text, uint8_t colour);
void FillRect(Pixmap& dst, const Nuv_RectStruct& rect, uint8_t colour);

} // namespace demo

#endif
