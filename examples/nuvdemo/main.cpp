/* nuvdemo: a small game on NuvLib, written as the model of a game on it.

   It opens a 320x200 screen of 8-bit colour indices, animates part of its
   palette, moves sprites and presents only the rectangles that changed,
   draws its own mouse pointer, and plays a tracker module with sound effects
   on top. The arrow keys move the ship, Space fires, a click plays a sound,
   M mutes the music, keypad Enter switches between one and two times scale
   (the library does that itself), and Escape or the window's close button
   ends the game. */

#include <NuvLib.h>

#include "Art.h"
#include "Audio.h"
#include "Input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace demo {
namespace {

struct Options {
    AudioFiles audio;
    int32_t fps = 60;
    int32_t seconds = 0; /* 0: until the player quits */
};

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/* The first of the candidates that exists, or an empty string. */
std::string FindFile(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates)
        if (IsFile(c))
            return c;
    return {};
}

void Usage() {
    std::printf(
        "usage: nuvdemo [--music FILE] [--click FILE] [--shot FILE] [--no-sound]\n"
        "               [--fps N] [--seconds N] [--help]\n"
        "  --music    tracker module to play (default: one of the Debian game data packages)\n"
        "  --click    WAV played on mouse clicks and hits; --shot: WAV played on Space\n"
        "  --no-sound play silently\n"
        "  --fps      frame cap (default 60); --seconds: quit after N seconds\n"
#if defined(NUV_PLATFORM_QNX)
        "Relative paths are taken from the directory the program is started in,\n"
        "which the library leaves as it is.\n"
#elif defined(NUV_PLATFORM_BEOS)
        "Relative paths are taken from the program's directory, which the library\n"
        "makes current.\n"
#else
        "Relative paths are taken from the current directory, which the library\n"
        "makes the program's directory when the program is started by a relative\n"
        "path.\n"
#endif
    );
}

enum class Parsed { Run, Help, Bad };

Parsed ParseOptions(int argc, char** argv, Options& opt) {
    opt.audio.music = FindFile({"/usr/share/games/tecnoballz/musics/tecnoballz.mod",
                                "/usr/share/games/madbomber/music/gluppobe.mod"});
    opt.audio.click = FindFile({"/usr/share/games/tecnoballz/sounds/rbrique2.wav",
                                "/usr/share/sounds/alsa/Front_Center.wav"});
    opt.audio.shot = FindFile(
        {"/usr/share/games/tecnoballz/sounds/rtir_rak.wav", "/usr/share/sounds/alsa/Noise.wav"});
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--music" && hasValue) {
            opt.audio.music = argv[++i];
        } else if (arg == "--click" && hasValue) {
            opt.audio.click = argv[++i];
        } else if (arg == "--shot" && hasValue) {
            opt.audio.shot = argv[++i];
        } else if (arg == "--no-sound") {
            opt.audio = AudioFiles{};
        } else if (arg == "--fps" && hasValue) {
            opt.fps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && hasValue) {
            opt.seconds = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--help" || arg == "-h") {
            return Parsed::Help;
        } else {
            return Parsed::Bad;
        }
    }
    return Parsed::Run;
}

bool SameRect(const Nuv_RectStruct& a, const Nuv_RectStruct& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Overlap(const Nuv_RectStruct& a, const Nuv_RectStruct& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/* The part of r inside the screen; empty rectangles have right <= left. */
Nuv_RectStruct ClipToScreen(const Nuv_RectStruct& r) {
    return Nuv_RectStruct{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kScreenWidth),
                          std::min(r.bottom, kScreenHeight)};
}

bool IsEmpty(const Nuv_RectStruct& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void MarkModified(const Nuv_RectStruct& r) {
    Nuv_ScreenAddModifiedRect(r.left, r.top, r.right, r.bottom);
}

/* A picture on the screen, and where it was drawn in the frame before. */
struct Sprite {
    const Pixmap* image = nullptr;
    int32_t x = 0, y = 0;
    bool visible = false;
    bool drawn = false;
    Nuv_RectStruct drawnRect = {};

    Nuv_RectStruct Rect() const {
        return Nuv_RectStruct{x, y, x + image->width, y + image->height};
    }
};

/* Sprites are drawn over a background kept aside. Each frame puts the
   background back where sprites were, draws them where they are now, and
   marks the old and new place of every sprite that moved, appeared or went
   away. Nothing else of the back buffer changes, so nothing else is sent. */
class SpriteLayer {
  public:
    explicit SpriteLayer(const Pixmap& background) : background(background) {}

    void Erase(const Nuv_BackBufferDesc& bb, const std::vector<Sprite*>& sprites) const {
        for (const Sprite* s : sprites)
            if (s->drawn)
                RestoreBackground(bb, s->drawnRect);
    }

    void RestoreBackground(const Nuv_BackBufferDesc& bb, const Nuv_RectStruct& rect) const {
        const Nuv_RectStruct r = ClipToScreen(rect);
        if (!IsEmpty(r))
            Nuv_PixmapCopyRect8(background.pixels.data(), background.width, bb.buffer, bb.pitch,
                                r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    /* Sprites later in the list are drawn over earlier ones. */
    void Draw(const Nuv_BackBufferDesc& bb, const std::vector<Sprite*>& sprites) const {
        for (Sprite* s : sprites) {
            const Nuv_RectStruct now = ClipToScreen(s->Rect());
            const bool shown = s->visible && !IsEmpty(now);
            if (shown)
                Nuv_PixmapCopyRect8MaskSource(s->image->pixels.data(), s->image->width, bb.buffer,
                                              bb.pitch, now.left - s->x, now.top - s->y, now.left,
                                              now.top, now.right - now.left, now.bottom - now.top,
                                              kTransparent);
            if (shown != s->drawn || (shown && !SameRect(now, s->drawnRect))) {
                if (s->drawn)
                    MarkModified(s->drawnRect);
                if (shown)
                    MarkModified(now);
            }
            s->drawn = shown;
            s->drawnRect = now;
        }
    }

  private:
    const Pixmap& background;
};

struct Ball {
    Sprite sprite;
    int32_t vx, vy;
};

struct Bullet {
    Sprite sprite;
    bool alive = false;
};

constexpr int kBallCount = 5;
constexpr int kBulletCount = 8;
constexpr int32_t kShipSpeed = 2;
constexpr int32_t kBulletSpeed = 4;
constexpr int kSparkFrames = 12;
constexpr int32_t kFadeFrames = 32;

/* Everything that moves, and the rules it moves by. */
class World {
  public:
    World()
        : shipImage(ShipSprite()), bulletImage(BulletSprite()), sparkImage(SparkSprite()),
          pointerImage(PointerSprite()) {
        for (int r = 0; r < kBallRampCount; ++r)
            ballImages[r] = BallSprite(r);
        ship.image = &shipImage;
        ship.x = (kScreenWidth - shipImage.width) / 2;
        ship.y = kPlayBottom - shipImage.height - 4;
        ship.visible = true;
        for (int i = 0; i < kBallCount; ++i) {
            Ball& b = balls[i];
            b.sprite.image = &ballImages[i % kBallRampCount];
            b.sprite.x = 20 + i * 60;
            b.sprite.y = kBallTop + 20 + (i * 37) % 80;
            b.sprite.visible = true;
            b.vx = (i % 2) ? 1 : -2;
            b.vy = (i % 3) ? 2 : -1;
        }
        for (Bullet& b : bullets)
            b.sprite.image = &bulletImage;
        spark.image = &sparkImage;
        pointer.image = &pointerImage;

        for (Ball& b : balls)
            drawOrder.push_back(&b.sprite);
        for (Bullet& b : bullets)
            drawOrder.push_back(&b.sprite);
        drawOrder.push_back(&ship);
        drawOrder.push_back(&spark);
        drawOrder.push_back(&pointer); /* the pointer is drawn over everything */
    }

    const std::vector<Sprite*>& Sprites() const { return drawOrder; }
    int Score() const { return score; }
    int Clicks() const { return clicks; }

    void Step(const InputFrame& in, Audio& audio) {
        MoveShip(in);
        for (int i = 0; i < in.fires; ++i)
            Fire(audio);
        for (int i = 0; i < in.clicks; ++i)
            Click(in.clickX[i], in.clickY[i], audio);
        MoveBalls();
        MoveBullets(audio);

        if (sparkFrames > 0 && --sparkFrames == 0)
            spark.visible = false;
        pointer.visible = in.pointerSeen;
        pointer.x = in.pointerX;
        pointer.y = in.pointerY;
    }

  private:
    void MoveShip(const InputFrame& in) {
        ship.x += kShipSpeed * ((in.right ? 1 : 0) - (in.left ? 1 : 0));
        ship.y += kShipSpeed * ((in.down ? 1 : 0) - (in.up ? 1 : 0));
        ship.x = std::clamp(ship.x, 0, kScreenWidth - shipImage.width);
        ship.y = std::clamp(ship.y, kPlayTop, kPlayBottom - shipImage.height);
    }

    void Fire(Audio& audio) {
        for (Bullet& b : bullets) {
            if (b.alive)
                continue;
            b.alive = b.sprite.visible = true;
            b.sprite.x = ship.x + (shipImage.width - bulletImage.width) / 2;
            b.sprite.y = ship.y - bulletImage.height;
            audio.PlayShot(b.sprite.x);
            return;
        }
    }

    void Click(int32_t x, int32_t y, Audio& audio) {
        ++clicks;
        spark.x = x - sparkImage.width / 2;
        spark.y = y - sparkImage.height / 2;
        spark.visible = true;
        sparkFrames = kSparkFrames;
        audio.PlayClick(x);
    }

    void MoveBalls() {
        for (Ball& b : balls) {
            Sprite& s = b.sprite;
            s.x += b.vx;
            s.y += b.vy;
            if (s.x < 0 || s.x > kScreenWidth - s.image->width) {
                b.vx = -b.vx;
                s.x = std::clamp(s.x, 0, kScreenWidth - s.image->width);
            }
            if (s.y < kBallTop || s.y > kPlayBottom - s.image->height) {
                b.vy = -b.vy;
                s.y = std::clamp(s.y, kBallTop, kPlayBottom - s.image->height);
            }
        }
    }

    void MoveBullets(Audio& audio) {
        for (Bullet& b : bullets) {
            if (!b.alive)
                continue;
            b.sprite.y -= kBulletSpeed;
            if (b.sprite.y < kPlayTop) {
                b.alive = b.sprite.visible = false;
                continue;
            }
            for (Ball& ball : balls) {
                if (!Overlap(b.sprite.Rect(), ball.sprite.Rect()))
                    continue;
                ++score;
                ball.vy = std::abs(ball.vy); /* knocked downwards */
                b.alive = b.sprite.visible = false;
                audio.PlayClick(ball.sprite.x);
                break;
            }
        }
    }

    Pixmap shipImage, bulletImage, sparkImage, pointerImage;
    Pixmap ballImages[kBallRampCount];
    Sprite ship, spark, pointer;
    Ball balls[kBallCount];
    Bullet bullets[kBulletCount];
    std::vector<Sprite*> drawOrder;
    int sparkFrames = 0;
    int score = 0;
    int clicks = 0;
};

/* The status bar's text lives in the background, so that sprites passing
   over it restore it. */
class StatusBar {
  public:
    explicit StatusBar(Pixmap& background) : background(background) {}

    /* Redraws the text when it changed; marks its rectangle. */
    void Update(const SpriteLayer& layer, const Nuv_BackBufferDesc& bb, int score, int clicks) {
        char text[64];
        std::snprintf(text, sizeof text, "SCORE %d   CLICKS %d", score, clicks);
        if (shown == text)
            return;
        shown = text;
        const Nuv_RectStruct area{0, kStatusTop, kScreenWidth, kScreenHeight};
        FillRect(background, area, kDarkGrey);
        DrawText(background, 6, kStatusTop + 2, text, kYellow);
        DrawText(background, kScreenWidth - 6 - 9 * kGlyphWidth, kStatusTop + 2, "ESC QUITS",
                 kLightGrey);
        layer.RestoreBackground(bb, area);
        MarkModified(area);
    }

  private:
    Pixmap& background;
    std::string shown;
};

/* A copy of the palette with every colour scaled by level / kFadeFrames. */
void Faded(const Nuv_ColorEntry in[256], int32_t level, Nuv_ColorEntry out[256]) {
    for (int i = 0; i < 256; ++i)
        out[i] = Nuv_ColorEntry{in[i].red * level / kFadeFrames, in[i].green * level / kFadeFrames,
                                in[i].blue * level / kFadeFrames};
}

int GameMain(int argc, char** argv) {
    Options opt;
    const Parsed parsed = ParseOptions(argc, argv, opt);
    if (parsed != Parsed::Run) {
        Usage();
        return parsed == Parsed::Help ? 0 : 2;
    }

    if (!Nuv_ScreenCreate("NuvLib demo", kScreenWidth, kScreenHeight, 8))
        return 1;
    InputStart(); /* the hooks are called from Nuv_ScreenShow on */
    Nuv_ScreenSetMaxFPS(opt.fps);

    /* Start black, with the picture already in the back buffer; the first
       frames fade the colours in. */
    Nuv_ColorEntry palette[256], shown[256];
    BasePalette(palette);
    Faded(palette, 0, shown);
    Nuv_ScreenSetColorList(shown, 0, 256, 0);

    Pixmap background = Background();
    SpriteLayer layer(background);
    StatusBar status(background);
    World world;

    Nuv_BackBufferDesc bb;
    Nuv_ScreenGetBackBuffer(&bb);
    Nuv_PixmapCopyRect8(background.pixels.data(), background.width, bb.buffer, bb.pitch, 0, 0, 0, 0,
                        kScreenWidth, kScreenHeight);
    Nuv_ScreenReleaseBackBuffer();
    Nuv_ScreenShow(true);

    Audio audio(opt.audio);

    /* The game's own clock: not every deliverable exports the library's. */
    const auto start = std::chrono::steady_clock::now();
    /* The input thread changes the scale (keypad Enter): read it atomically. */
    int32_t lastScale = Nuv_ScreenLoadScale();
    for (int32_t frame = 0;; ++frame) {
        const InputFrame in = InputTake();
        if (in.quit || (opt.seconds > 0 && std::chrono::steady_clock::now() - start >=
                                               std::chrono::seconds(opt.seconds)))
            break;
        for (int i = 0; i < in.musicToggles; ++i)
            audio.ToggleMusic();
        if (frame % opt.fps == 0)
            audio.KeepMusicGoing();
        world.Step(in, audio);

        Nuv_ScreenGetBackBuffer(&bb);
        layer.Erase(bb, world.Sprites());
        status.Update(layer, bb, world.Score(), world.Clicks());

        /* Palette animation: turn the band's colours. On a true-colour display
           a colour change shows only where pixels are converted again, so the
           band is marked as modified. */
        BandColours(frame, palette + kBandFirst);
        if (frame <= kFadeFrames) {
            /* While the game holds the back buffer, an update request only
               marks the whole screen; it is presented with the flip. */
            Faded(palette, frame, shown);
            Nuv_ScreenSetColorList(shown, 0, 256, 1);
        } else {
            Nuv_ScreenSetColorList(palette + kBandFirst, kBandFirst, kBandCount, 0);
            Nuv_ScreenAddModifiedRect(0, 0, kScreenWidth, kBandHeight);
        }

        layer.Draw(bb, world.Sprites());

        /* After a scale change only what is marked would be drawn at the new
           size, and a redraw request asks for part of the window again. */
        const int32_t scale = Nuv_ScreenLoadScale();
        if (scale != lastScale) {
            lastScale = scale;
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
        } else if (in.redraw) {
            const Nuv_RectStruct r = ClipToScreen(in.redrawRect);
            if (!IsEmpty(r))
                MarkModified(r);
        }
        Nuv_ScreenReleaseBackBuffer();
        Nuv_ScreenFlip();
    }

    std::printf("nuvdemo: score %d, %d clicks\n", world.Score(), world.Clicks());
    Nuv_ScreenClose();
    InputStop();
    return 0;
}

} // namespace
} // namespace demo

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, demo::GameMain);
}
