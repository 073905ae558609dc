#ifndef NUV_CORE_APPPATH_H
#define NUV_CORE_APPPATH_H

#include <cstddef>

/* Room for a path of at most 255 characters and its terminator. */
constexpr std::size_t Nuv_PathSize = 256;

/* The path of the program file, empty until Nuv_Main records it. */
extern char Nuv_AppPath[Nuv_PathSize];

/* The folder below HOME (or ".") that holds the per-user settings. */
extern const char Nuv_ConfigDirName[];

#endif
