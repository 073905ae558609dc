#ifndef NUVLIB_VERSION_H
#define NUVLIB_VERSION_H

/** @file
    The library's version. The build takes its project version from these
    three lines, so the package version and the headers always agree. */

#define NUVLIB_VERSION_MAJOR 0
#define NUVLIB_VERSION_MINOR 1
#define NUVLIB_VERSION_PATCH 0

#endif
