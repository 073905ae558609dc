#include "Art.h"

#include <cmath>
#include <cstring>

namespace demo {
namespace {

/* Columns of the glyphs from ' ' to 'Z', bit 0 at the top. */
const uint8_t kFont[][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, /* space ! */
    {0x00, 0x07, 0x00, 0x07, 0x00}, {0x14, 0x7F, 0x14, 0x7F, 0x14}, /* " # */
    {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62}, /* $ % */
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, /* & ' */
    {0x00, 0x1C, 0x22, 0x41, 0x00}, {0x00, 0x41, 0x22, 0x1C, 0x00}, /* ( ) */
    {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08}, /* * + */
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, /* , - */
    {0x00, 0x60, 0x60, 0x00, 0x00}, {0x20, 0x10, 0x08, 0x04, 0x02}, /* . / */
    {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00}, /* 0 1 */
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, /* 2 3 */
    {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39}, /* 4 5 */
    {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03}, /* 6 7 */
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, /* 8 9 */
    {0x00, 0x36, 0x36, 0x00, 0x00}, {0x00, 0x56, 0x36, 0x00, 0x00}, /* : ; */
    {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14}, /* < = */
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, /* > ? */
    {0x32, 0x49, 0x79, 0x41, 0x3E}, {0x7E, 0x11, 0x11, 0x11, 0x7E}, /* @ A */
    {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22}, /* B C */
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, /* D E */
    {0x7F, 0x09, 0x09, 0x01, 0x01}, {0x3E, 0x41, 0x41, 0x51, 0x32}, /* F G */
    {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00}, /* H I */
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, /* J K */
    {0x7F, 0x40, 0x40, 0x40, 0x40}, {0x7F, 0x02, 0x04, 0x02, 0x7F}, /* L M */
    {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E}, /* N O */
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, /* P Q */
    {0x7F, 0x09, 0x19, 0x29, 0x46}, {0x46, 0x49, 0x49, 0x49, 0x31}, /* R S */
    {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F}, /* T U */
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, /* V W */
    {0x63, 0x14, 0x08, 0x14, 0x63}, {0x03, 0x04, 0x78, 0x04, 0x03}, /* X Y */
    {0x61, 0x51, 0x49, 0x45, 0x43},                                 /* Z */
};
constexpr char kFontFirst = ' ';
constexpr char kFontLast = 'Z';

/* Sprites are drawn as text: '.' is transparent, letters name colours and
   the digits 1 to 3 pick the shades of a colour ramp. */
uint8_t ArtColour(char c, uint8_t rampFirst) {
    switch (c) {
    case 'K':
        return kOutline;
    case 'W':
        return kWhite;
    case 'L':
        return kLightGrey;
    case 'G':
        return kGrey;
    case 'D':
        return kDarkGrey;
    case 'R':
        return kRed;
    case 'O':
        return kOrange;
    case 'Y':
        return kYellow;
    case 'C':
        return kCyan;
    case 'B':
        return kBlue;
    case '1':
    case '2':
    case '3':
        return static_cast<uint8_t>(rampFirst + (c - '1'));
    default:
        return kTransparent;
    }
}

template <size_t Rows> Pixmap FromArt(const char* const (&rows)[Rows], uint8_t rampFirst = 0) {
    Pixmap p;
    p.width = static_cast<int32_t>(std::strlen(rows[0]));
    p.height = static_cast<int32_t>(Rows);
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = ArtColour(rows[y][x], rampFirst);
    return p;
}

Nuv_ColorEntry Rgb(int32_t r, int32_t g, int32_t b) {
    return Nuv_ColorEntry{r, g, b};
}

/* Full-saturation hue, `step` out of `steps` around the wheel. */
Nuv_ColorEntry Hue(int32_t step, int32_t steps) {
    const double h = 6.0 * step / steps;
    auto channel = [h](double centre) {
        double d = std::fabs(std::fmod(h - centre + 9.0, 6.0) - 3.0);
        double v = std::fmin(std::fmax(d - 1.0, 0.0), 1.0);
        return static_cast<int32_t>(v * 255.0 + 0.5);
    };
    /* red peaks at 0, green at 2, blue at 4 */
    return Rgb(channel(3.0), channel(5.0), channel(1.0));
}

} // namespace

void BasePalette(Nuv_ColorEntry palette[256]) {
    for (int i = 0; i < 256; ++i)
        palette[i] = Rgb(0, 0, 0);
    palette[kOutline] = Rgb(16, 16, 24);
    palette[kWhite] = Rgb(255, 255, 255);
    palette[kLightGrey] = Rgb(190, 190, 200);
    palette[kGrey] = Rgb(120, 120, 130);
    palette[kDarkGrey] = Rgb(48, 48, 56);
    palette[kRed] = Rgb(220, 40, 40);
    palette[kOrange] = Rgb(255, 140, 0);
    palette[kYellow] = Rgb(255, 230, 60);
    palette[kCyan] = Rgb(60, 220, 255);
    palette[kBlue] = Rgb(40, 80, 220);
    palette[kGreen] = Rgb(60, 200, 80);

    const Nuv_ColorEntry ramps[kBallRampCount][3] = {
        {Rgb(120, 0, 0), Rgb(200, 30, 30), Rgb(255, 120, 110)},
        {Rgb(0, 90, 20), Rgb(40, 180, 60), Rgb(150, 255, 150)},
        {Rgb(20, 30, 130), Rgb(60, 90, 230), Rgb(150, 180, 255)},
    };
    for (int r = 0; r < kBallRampCount; ++r)
        for (int s = 0; s < 3; ++s)
            palette[kBallRamps + 3 * r + s] = ramps[r][s];

    BandColours(0, palette + kBandFirst);
    for (int i = 0; i < kSkyCount; ++i)
        palette[kSkyFirst + i] =
            Rgb(4 + i * 80 / kSkyCount, 6 + i * 20 / kSkyCount, 40 + i * 70 / kSkyCount);
    palette[kStarDim] = Rgb(110, 110, 150);
    palette[kStarBright] = Rgb(240, 240, 255);
}

void BandColours(int32_t phase, Nuv_ColorEntry band[kBandCount]) {
    for (int32_t i = 0; i < kBandCount; ++i)
        band[i] = Hue((i + phase) % kBandCount, kBandCount);
}

Pixmap ShipSprite() {
    static const char* const art[] = {
        ".......KK.......", "......KWWK......", "......KCCK......", ".....KCWWCK.....",
        ".....KCCCCK.....", "..K..KLLLLK..K..", ".KRK.KLGGLK.KRK.", ".KLKKLLGGLLKKLK.",
        "KLLLLLLGGLLLLLLK", "KGGGGGGGGGGGGGGK", ".KKOYK....KYOKK.", "...KK......KK...",
    };
    return FromArt(art);
}

Pixmap BallSprite(int32_t ramp) {
    static const char* const art[] = {
        "....1111....", "..11222211..", ".1222233221.", ".1223WW33221",
        "122233W33221", "122223333221", "112222332211", "112222222211",
        ".1122222211.", ".1111221111.", "..11111111..", "....1111....",
    };
    return FromArt(art, static_cast<uint8_t>(kBallRamps + 3 * ramp));
}

Pixmap BulletSprite() {
    static const char* const art[] = {"WW", "YY", "YY", "OO", "RR", "R."};
    return FromArt(art);
}

Pixmap SparkSprite() {
    static const char* const art[] = {
        "Y...Y...Y", ".Y..Y..Y.", "..Y.W.Y..", "...WWW...", "YYWWWWWYY",
        "...WWW...", "..Y.W.Y..", ".Y..Y..Y.", "Y...Y...Y",
    };
    return FromArt(art);
}

Pixmap PointerSprite() {
    static const char* const art[] = {
        "K.......", "KK......", "KWK.....", "KWWK....", "KWWWK...", "KWWWWK..",
        "KWWWWWK.", "KWWWKKKK", "KWKWK...", "KK.KWK..", "K...KK..",
    };
    return FromArt(art);
}

void FillRect(Pixmap& dst, const Nuv_RectStruct& rect, uint8_t colour) {
    Nuv_PixmapFillRect8(dst.pixels.data(), dst.width, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, colour);
}

void DrawText(Pixmap& dst, int32_t x, int32_t y, const char* text, uint8_t colour) {
    for (; *text; ++text, x += kGlyphWidth) {
        if (*text < kFontFirst || *text > kFontLast)
            continue;
        const uint8_t* glyph = kFont[*text - kFontFirst];
        for (int32_t col = 0; col < 5; ++col)
            for (int32_t row = 0; row < 7; ++row)
                if (glyph[col] & (1 << row))
                    dst.pixels[static_cast<size_t>(y + row) * dst.width + x + col] = colour;
    }
}

Pixmap Background() {
    Pixmap bg;
    bg.width = kScreenWidth;
    bg.height = kScreenHeight;
    bg.pixels.resize(static_cast<size_t>(bg.width) * bg.height);

    /* Diagonal stripes over the whole band, so that turning the band's colours
       makes them run. */
    for (int32_t y = 0; y < kBandHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x)
            bg.pixels[static_cast<size_t>(y) * bg.width + x] =
                static_cast<uint8_t>(kBandFirst + ((x + 2 * y) / 4) % kBandCount);
    const char* title = "NUVLIB DEMO";
    const int32_t titleX = (kScreenWidth - 11 * kGlyphWidth) / 2;
    DrawText(bg, titleX + 1, 5, title, kOutline);
    DrawText(bg, titleX, 4, title, kWhite);

    for (int32_t y = kPlayTop; y < kPlayBottom; ++y)
        FillRect(bg, Nuv_RectStruct{0, y, kScreenWidth, y + 1},
                 static_cast<uint8_t>(kSkyFirst +
                                      (y - kPlayTop) * kSkyCount / (kPlayBottom - kPlayTop)));
    /* Stars below the help lines. */
    const int32_t helpTop = kHelpTop, starTop = kBallTop;
    uint32_t seed = 12345;
    for (int i = 0; i < 90; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = static_cast<int32_t>((seed >> 8) % kScreenWidth);
        const int32_t y = starTop + static_cast<int32_t>((seed >> 20) % (kPlayBottom - starTop));
        bg.pixels[static_cast<size_t>(y) * bg.width + x] = (i % 4) ? kStarDim : kStarBright;
    }
    for (int32_t line = 0; line < kHelpLines; ++line)
        DrawText(bg, 8, helpTop + line * 10, kHelpText[line], line == 0 ? kLightGrey : kGrey);

    FillRect(bg, Nuv_RectStruct{0, kStatusTop, kScreenWidth, kScreenHeight}, kDarkGrey);
    return bg;
}

} // namespace demo
