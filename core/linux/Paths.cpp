#include <cstring>

#include "NuvLib/Core.h"
#include "core/AppPath.h"

const char Nuv_ConfigDirName[] = ".gameprefs";

bool Nuv_GetAppPath(char* dst) {
    std::strcpy(dst, Nuv_AppPath);
    return true;
}
