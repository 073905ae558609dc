/* What a game sees of the deliverable it is built for: the platform macro
   that its CMake target or pkg-config file defines, and the form of
   Nuv_ScreenGetPosition that deliverable declares (a wrong form does not
   compile). */
#ifndef PACKAGED_GAME_PLATFORM_H
#define PACKAGED_GAME_PLATFORM_H

#include <NuvLib.h>

#if defined(NUV_PLATFORM_QNX)
#define GAME_PLATFORM "QNX"
typedef bool (*GetPositionFunc)(int32_t*, int32_t*);
#elif defined(NUV_PLATFORM_BEOS)
#define GAME_PLATFORM "BeOS"
typedef bool (*GetPositionFunc)(int32_t*, int32_t*);
#else
#define GAME_PLATFORM "Linux"
typedef bool (*GetPositionFunc)(void*, int32_t*, int32_t*);
#endif

#endif
