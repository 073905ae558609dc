#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "core/Process.h"

char Nuv_AppPath[Nuv_PathSize] = "";

namespace {

// Paths that do not fit in Nuv_PathSize are never cut short, since a cut
// path would name some other file: such a program path is not recorded and
// such a PATH candidate is not considered.

// dst = a + b, with a taken up to length aLength; false when it does not fit.
bool Join(char (&dst)[Nuv_PathSize], const char* a, std::size_t aLength, const char* b) {
    std::size_t bLength = std::strlen(b);
    if (aLength + bLength >= Nuv_PathSize)
        return false;
    std::memmove(dst, a, aLength);
    std::memcpy(dst + aLength, b, bLength + 1);
    return true;
}

bool IsRegularFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Puts the first regular file dir + "/" + name along PATH into work.
bool SearchPath(const char* name, char (&work)[Nuv_PathSize]) {
    const char* dirs = std::getenv("PATH");
    if (dirs == nullptr)
        return false;
    char slashName[Nuv_PathSize];
    if (!Join(slashName, "/", 1, name))
        return false;
    for (const char* dir = dirs;;) {
        const char* colon = std::strchr(dir, ':');
        std::size_t dirLength = colon != nullptr ? std::size_t(colon - dir) : std::strlen(dir);
        if (Join(work, dir, dirLength, slashName)) {
            std::printf("should check '%s'\n", work);
            if (IsRegularFile(work)) {
                std::printf("success\n");
                return true;
            }
        }
        if (colon == nullptr)
            return false;
        dir = colon + 1;
    }
}

// Records the program path; a relative one also makes the program's
// directory current.
void RecordAppPath(char (&work)[Nuv_PathSize]) {
    if (work[0] == '/') {
        std::memcpy(Nuv_AppPath, work, Nuv_PathSize);
        return;
    }
    char* slash = std::strrchr(work, '/');
    *slash = '\0';
    if (chdir(work) != 0) {
        // Ignored: the query below then names the directory we stayed in.
    }
    *slash = '/';
    // A current directory too long for the buffer leaves the path empty.
    if (getcwd(Nuv_AppPath, Nuv_PathSize) == nullptr ||
        !Join(Nuv_AppPath, Nuv_AppPath, std::strlen(Nuv_AppPath), slash))
        Nuv_AppPath[0] = '\0';
}

} // namespace

int Nuv_Main(int argc, char** argv, Nuv_GameMainFunc gameMain) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    char work[Nuv_PathSize];
    Nuv_AppPath[0] = '\0';
    bool recorded = Join(work, program, std::strlen(program), "");
    if (std::strchr(program, '/') == nullptr) {
        if (!SearchPath(program, work)) {
            std::printf("app path not found!\n");
            Nuv_ExitProcess(1);
        }
        recorded = true;
    }
    if (recorded)
        RecordAppPath(work);
    return gameMain(argc, argv);
}
