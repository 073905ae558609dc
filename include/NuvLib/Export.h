#ifndef NUVLIB_EXPORT_H
#define NUVLIB_EXPORT_H

/* Everything the library exports carries NUV_EXPORT; all else is hidden. */
#define NUV_EXPORT __attribute__((visibility("default")))

/* Which deliverables a declaration belongs to: a game sees only what the
   deliverable it is built for exports (NUV_PLATFORM_QNX, NUV_PLATFORM_BEOS or
   neither for Linux), so that a call another deliverable alone has fails to
   compile, naming the function. The reference (NUV_DOXYGEN) shows them all. */
#if defined(NUV_DOXYGEN)
#define NUV_FOR_LINUX 1
#define NUV_FOR_QNX 1
#define NUV_FOR_BEOS 1
#elif defined(NUV_PLATFORM_QNX)
#define NUV_FOR_LINUX 0
#define NUV_FOR_QNX 1
#define NUV_FOR_BEOS 0
#elif defined(NUV_PLATFORM_BEOS)
#define NUV_FOR_LINUX 0
#define NUV_FOR_QNX 0
#define NUV_FOR_BEOS 1
#else
#define NUV_FOR_LINUX 1
#define NUV_FOR_QNX 0
#define NUV_FOR_BEOS 0
#endif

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
