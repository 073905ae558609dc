#include <cerrno>
#include <cstdio>
#include <cstring>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "core/Paths.h"

// Where the program path is unknown, there is no directory to give.
bool Nuv_GetLocalDataPath(const char*, char* dst) {
    if (!Nuv_GetAppPath(dst))
        return false;
    char* slash = std::strrchr(dst, '/');
    if (slash == nullptr) {
        std::printf("EEP! no / in Data Path!\n");
        return false;
    }
    *slash = '\0';
    return true;
}

void Nuv_FinishConfigPath(char* dst, const char* dirName, const char* fileName) {
    std::strcat(dst, dirName);
    Nuv_DirectoryMake(dst);
    std::strcat(dst, "/");
    std::strcat(dst, fileName);
}

namespace {

// A directory that somebody else created meanwhile counts as made.
bool MakeOne(const char* path) {
    return Nuv_DirectoryExists(path) || Nuv_MakeOneDirectory(path) == 0 ||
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
