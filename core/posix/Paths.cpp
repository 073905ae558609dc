#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"

bool Nuv_GetLocalDataPath(const char*, char* dst) {
    Nuv_GetAppPath(dst);
    char* slash = std::strrchr(dst, '/');
    if (slash == nullptr) {
        std::printf("EEP! no / in Data Path!\n");
        return false;
    }
    *slash = '\0';
    return true;
}

bool Nuv_MakeConfigDirPath(const char* dirName, const char* fileName, char* dst) {
    const char* home = std::getenv("HOME");
    std::strcpy(dst, home != nullptr ? home : ".");
    std::strcat(dst, "/");
    std::strcat(dst, Nuv_ConfigDirName);
    std::strcat(dst, "/");
    std::strcat(dst, dirName);
    Nuv_DirectoryMake(dst);
    std::strcat(dst, "/");
    std::strcat(dst, fileName);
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

namespace {

// A directory that somebody else created meanwhile counts as made.
bool MakeOne(const char* path) {
    return Nuv_DirectoryExists(path) || mkdir(path, 0777) == 0 ||
           (errno == EEXIST && Nuv_DirectoryExists(path));
}

} // namespace

// A path too long for the work path is refused whole rather than cut, which
// would create directories nobody asked for. True when every directory on
// the path exists at the end.
bool Nuv_DirectoryMake(const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= Nuv_PathSize)
        return false;
    char work[Nuv_PathSize];
    std::memcpy(work, path, length + 1);
    const char* first = std::strchr(work, '/');
    if (first != nullptr) {
        for (std::size_t end = std::size_t(first - work) + 1; end < length; ++end) {
            if (work[end] != '/')
                continue;
            work[end] = '\0';
            bool made = MakeOne(work);
            work[end] = '/';
            if (!made)
                return false;
        }
    }
    return MakeOne(work);
}
