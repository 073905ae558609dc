#ifndef NUVLIB_SCREEN_H
#define NUVLIB_SCREEN_H

/* The screen: an 8-bit palettized back buffer that the game draws into, its
   colour list, and the rectangles marked as modified since the last frame.
   Nuv_ScreenFlip converts those rectangles to the display's pixel format,
   presents them and holds the game to the frame cap. */

#include <stdbool.h>
#include <stdint.h>

#include "NuvLib/Core.h"
#include "NuvLib/Export.h"

/* Nuv_RectStruct, Nuv_Region and Nuv_Benaphore come from Core.h. */
#ifdef __cplusplus
#define NUV_SCREEN_REGION Nuv_Region
#define NUV_SCREEN_BENAPHORE Nuv_Benaphore
#else
#define NUV_SCREEN_REGION struct Nuv_Region
#define NUV_SCREEN_BENAPHORE struct Nuv_Benaphore
#endif

NUV_BEGIN_C

/* One colour of a colour list, each component 0 to 255. */
typedef struct Nuv_ColorEntry {
    int32_t red;
    int32_t green;
    int32_t blue;
} Nuv_ColorEntry;

/* The game's view of the back buffer: the head of Nuv_ScreenDesc. */
typedef struct Nuv_BackBufferDesc {
    uint8_t* buffer;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t depth;
} Nuv_BackBufferDesc;

/* The screen record behind Nuv_Screen. The fields up to title are shared by
   every platform; the rest is the Linux layout. */
typedef struct Nuv_ScreenDesc {
    uint8_t* buffer; /* back buffer: height rows of pitch bytes */
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t depth;  /* bits per back-buffer pixel as requested */
    void* d_buffer; /* converted pixels, before presentation */
    int32_t d_width;
    int32_t d_height;
    int32_t d_pitch; /* bytes per display-buffer row */
    int32_t d_depth; /* bits per display pixel: 8, 15, 16 or 32 */
    void* backend;   /* the platform's screen object */
    int32_t mousex;  /* last pointer position in back-buffer pixels */
    int32_t mousey;
    int32_t cursor;
    int32_t mode;
    int32_t posx;
    int32_t posy;
    char* title;
    uint32_t pal32[256]; /* 0x00RRGGBB */
    uint16_t pal16[256]; /* 5-6-5 */
    uint16_t pal15[256]; /* 5-5-5 */
    uint8_t pal8[256];   /* pixel values of an 8-bit display */
    NUV_SCREEN_BENAPHORE* bitmaplock;
    NUV_SCREEN_BENAPHORE* startblit;
    NUV_SCREEN_BENAPHORE* blitdone;
    int32_t blitthread;
    int32_t locked; /* the game holds the back buffer */
    int32_t blitrunning;
    NUV_SCREEN_REGION* region; /* rectangles modified since the last presentation */
    NUV_SCREEN_REGION* clipregion;
    int32_t scale;   /* requested scale, 1 or 2 */
    int32_t d_scale; /* scale in effect */
} Nuv_ScreenDesc;

NUV_EXPORT extern Nuv_ScreenDesc* Nuv_Screen;
/* Frame cap in frames per second; 0 or less presents every frame unpaced. */
NUV_EXPORT extern int32_t Nuv_ScreenFPS;
NUV_EXPORT extern int32_t Nuv_ScreenSkipEnabled;
NUV_EXPORT extern const int32_t Nuv_SpaceWidths[4];
NUV_EXPORT extern const int32_t Nuv_SpaceHeights[4];

NUV_EXPORT bool Nuv_ScreenCreate(const char* title, int32_t width, int32_t height, int32_t depth);
NUV_EXPORT bool Nuv_ScreenShow(bool show);
NUV_EXPORT void Nuv_ScreenClose(void);
NUV_EXPORT void Nuv_ScreenFlip(void);

NUV_EXPORT bool Nuv_ScreenGetBackBuffer(Nuv_BackBufferDesc* desc);
NUV_EXPORT void Nuv_ScreenReleaseBackBuffer(void);
/* left = -1 marks the whole back buffer. */
NUV_EXPORT void Nuv_ScreenAddModifiedRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
/* The screen takes ownership of buffer, a block from malloc. */
NUV_EXPORT bool Nuv_ScreenSetBackBuffer(void* buffer, int32_t pitch);
NUV_EXPORT void Nuv_ScreenClear(int32_t value);

/* colours[i] becomes colour index first + i; indices outside 0..255 are
   ignored. A nonzero update presents the whole screen. */
NUV_EXPORT void Nuv_ScreenSetColorList(const Nuv_ColorEntry* colours, int32_t first, int32_t count,
                                       int32_t update);
NUV_EXPORT void Nuv_ScreenGetColorList(Nuv_ColorEntry* colours, int32_t first, int32_t count);

/* 1 or 2; other values are ignored. */
NUV_EXPORT void Nuv_ScreenSetScale(int32_t scale);
NUV_EXPORT bool Nuv_ScreenSetFullscreen(bool on);
NUV_EXPORT bool Nuv_ScreenIsFullscreen(void);
NUV_EXPORT void Nuv_ScreenSetMaxFPS(int32_t fps);
NUV_EXPORT void Nuv_ScreenSkipEnable(bool on);
NUV_EXPORT void Nuv_ScreenSetMultithreaded(bool on);

NUV_EXPORT bool Nuv_ScreenShowCursor(bool show);
NUV_EXPORT bool Nuv_ScreenGetCursorPos(int32_t* x, int32_t* y);
/* x and y are window pixels, not multiplied by the scale. */
NUV_EXPORT int32_t Nuv_ScreenSetCursorPos(int32_t x, int32_t y);
NUV_EXPORT bool Nuv_ScreenGetPosition(void* unused, int32_t* x, int32_t* y);
NUV_EXPORT bool Nuv_ScreenSetPosition(int32_t x, int32_t y);
NUV_EXPORT void Nuv_ScreenSetTitle(const char* title);

NUV_END_C

#undef NUV_SCREEN_REGION
#undef NUV_SCREEN_BENAPHORE

#endif
