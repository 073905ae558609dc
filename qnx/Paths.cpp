// The paths that differ on the Photon deliverable: the program's path comes
// from _cmdname, settings live under $HOME/.ph/, and the game may change
// the current directory through the library.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include <process.h>

#include "NuvLib/Core.h"
#include "NuvLib/QNX.h"
#include "core/AppPath.h"
#include "qnx/AppPath.h"

char Nuv_AppPath[Nuv_PathSize] = "";
const char Nuv_ConfigDirName[] = ".ph";

namespace {

std::once_flag recorded;

// Copies path when it fits; a path cut short would name another file, so a
// longer one is not recorded and the path stays empty.
void Keep(const char* path) {
    if (std::strlen(path) < Nuv_PathSize)
        std::strcpy(Nuv_AppPath, path);
}

// The path and the work buffers hold whatever _cmdname, getcwd and realpath
// give (up to PATH_MAX), so none of them can overrun the 256-byte path.
void Record() {
    char started[PATH_MAX];
    if (_cmdname(started) == nullptr)
        return;
    if (started[0] == '/') {
        Keep(started);
        return;
    }
    char work[PATH_MAX];
    if (getcwd(work, sizeof work) == nullptr)
        return;
    std::size_t length = std::strlen(work);
    if (length + 1 + std::strlen(started) >= sizeof work)
        return;
    work[length] = '/';
    std::strcpy(work + length + 1, started);
    char* canonical = realpath(work, nullptr);
    if (canonical != nullptr) {
        Keep(canonical);
        std::free(canonical);
    }
}

} // namespace

void Nuv_RecordAppPath() {
    std::call_once(recorded, Record);
}

bool Nuv_GetAppPath(char* dst) {
    Nuv_RecordAppPath();
    std::strcpy(dst, Nuv_AppPath);
    return true;
}

bool Nuv_DirectoryChange(const char* path) {
    std::printf("Change dir to '%s'\n", path);
    return chdir(path) == 0;
}
