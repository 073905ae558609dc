#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "core/Paths.h"

bool Nuv_MakeConfigDirPath(const char* dirName, const char* fileName, char* dst) {
    const char* home = std::getenv("HOME");
    std::strcpy(dst, home != nullptr ? home : ".");
    std::strcat(dst, "/");
    std::strcat(dst, Nuv_ConfigDirName);
    std::strcat(dst, "/");
    Nuv_FinishConfigPath(dst, dirName, fileName);
    return true;
}

bool Nuv_GetCDPath(const char*, char* dst) {
    std::strcpy(dst, "../Zucd");
    return true;
}

bool Nuv_DirectoryExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int Nuv_MakeOneDirectory(const char* path) {
    return mkdir(path, 0777);
}
