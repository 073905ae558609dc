#ifndef BEKITS_SUPPORTDEFS_H
#define BEKITS_SUPPORTDEFS_H

/* Basic types and status codes shared by every kit of the layer. */

#include <stddef.h>
#include <stdint.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef int32 status_t;
typedef int64 bigtime_t;

#define BEKITS_EXPORT __attribute__((visibility("default")))

/* Status codes: 0 is success, every failure is negative. */
enum {
    B_OK = 0,
    B_ERROR = -1,
    B_NO_MEMORY = -2,
    B_BAD_VALUE = -3,
    B_BAD_SEM_ID = -4,
    B_BAD_THREAD_ID = -5,
    B_BAD_THREAD_STATE = -6,
    B_ENTRY_NOT_FOUND = -7,
    B_NO_INIT = -8,
    B_DEVICE_NOT_FOUND = -9,
    B_NAME_TOO_LONG = -10,
    B_NOT_ALLOWED = -11,
    B_NAME_NOT_FOUND = -12,
    B_TIMED_OUT = -13,
    B_NO_MORE_THREADS = -14
};

#endif
