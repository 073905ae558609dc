#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <StorageDefs.h>
#include <VolumeRoster.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "NuvLib/Core.h"
#include "core/AppPath.h"
#include "core/Paths.h"

namespace {

// Callers give path buffers of Nuv_PathSize bytes: a longer path is
// refused, not written past their end.
bool CopyOut(char* dst, const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= Nuv_PathSize)
        return false;
    std::memcpy(dst, path, length + 1);
    return true;
}

} // namespace

bool Nuv_GetAppPath(char* dst) {
    app_info info;
    if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK)
        return false;
    BEntry entry(&info.ref, false);
    if (entry.InitCheck() != B_OK) {
        std::printf("init check failed\n");
        return false;
    }
    BPath path;
    if (entry.GetPath(&path) != B_OK || path.InitCheck() != B_OK)
        return false;
    return CopyOut(dst, path.Path());
}

bool Nuv_MakeConfigDirPath(const char* dirName, const char* fileName, char* dst) {
    std::strcpy(dst, "/boot/home/config/settings/Tolvane/");
    Nuv_FinishConfigPath(dst, dirName, fileName);
    return true;
}

// By volume name, byte for byte; the name buffer holds the longest name a
// volume can have.
bool Nuv_GetCDPath(const char* volumeName, char* dst) {
    BVolumeRoster roster;
    BVolume volume;
    while (roster.GetNextVolume(&volume) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        if (volume.GetName(name) != B_OK || std::strcmp(name, volumeName) != 0)
            continue;
        BDirectory root;
        BEntry entry;
        BPath path;
        if (volume.GetRootDirectory(&root) != B_OK || root.GetEntry(&entry) != B_OK ||
            entry.GetPath(&path) != B_OK)
            continue;
        if (CopyOut(dst, path.Path()))
            return true;
    }
    return false;
}

bool Nuv_DirectoryExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int Nuv_MakeOneDirectory(const char* path) {
    return mkdir(path, 0777);
}
