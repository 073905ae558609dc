#ifndef NUVLIB_VERSION_H
#define NUVLIB_VERSION_H

/** @file
    The library's version. The build takes its project version from these
    three lines, so the package version and the headers always agree. */

#define NUVLIB_VERSION_MAJOR 0 /**< incompatible changes */
#define NUVLIB_VERSION_MINOR 1 /**< additions; 0.x: also incompatible changes */
#define NUVLIB_VERSION_PATCH 0 /**< fixes */

#endif
