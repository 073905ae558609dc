#ifndef BEKITS_STORAGEDEFS_H
#define BEKITS_STORAGEDEFS_H

/* Storage Kit limits and the layer's file calls. Every absolute path the
   layer is given is on its own file-system root, a host directory that
   tests point at a temporary one; relative paths are relative to the
   current directory, which be_chdir sets on that root. */

#include <sys/stat.h>

#include "SupportDefs.h"

enum {
    B_FILE_NAME_LENGTH = 256, /* a name (also a volume's) and its terminator */
    B_PATH_NAME_LENGTH = 1024 /* a path and its terminator */
};

#ifdef __cplusplus
extern "C" {
#endif

/* chdir, mkdir and stat on the layer's root: 0 or -1 with errno set. */
BEKITS_EXPORT int be_chdir(const char* path);
BEKITS_EXPORT int be_mkdir(const char* path, mode_t mode);
BEKITS_EXPORT int be_stat(const char* path, struct stat* status);

#ifdef __cplusplus
}
#endif

#endif
