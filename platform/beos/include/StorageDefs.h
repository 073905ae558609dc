#ifndef BEKITS_STORAGEDEFS_H
#define BEKITS_STORAGEDEFS_H

/* Storage Kit limits. */

#include "SupportDefs.h"

enum {
    B_FILE_NAME_LENGTH = 256, /* a name (also a volume's) and its terminator */
    B_PATH_NAME_LENGTH = 1024 /* a path and its terminator */
};

#endif
