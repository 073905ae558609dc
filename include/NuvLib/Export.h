#ifndef NUVLIB_EXPORT_H
#define NUVLIB_EXPORT_H

/* Everything the library exports carries NUV_EXPORT; all else is hidden. */
#define NUV_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define NUV_EXTERN_C extern "C"
#define NUV_BEGIN_C extern "C" {
#define NUV_END_C }
#else
#define NUV_EXTERN_C
#define NUV_BEGIN_C
#define NUV_END_C
#endif

#endif
