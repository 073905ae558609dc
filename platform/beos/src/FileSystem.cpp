// The machine's file system as a BeOS program sees it: the boot volume at
// /boot and every other mounted volume at its path, for every file call of
// the process (the C library's, the game's, libmikmod's), not only the
// kits'. A private mount namespace gives it: a fresh root whose top-level
// entries are the host's, except /boot and the volumes, which are
// directories of the kits' root on the host. A user namespace stands in
// for root's right to mount where the process lacks it.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "BeKitsControl.h"
#include "Layer.h"
#include "StorageDefs.h"

namespace {

struct Volume {
    std::string name;
    std::string path;
};

struct FileSystem {
    std::mutex mutex;
    bool initialised = false;
    std::string hostRoot; // the kits' root on the host, once entered
    std::string appPath;
    std::vector<Volume> volumes;
};

FileSystem& fs = *new FileSystem;

// Passed on to the programs the launcher starts: each volume as its path
// and its name, one line each.
constexpr const char* kVolumesVariable = "BEKITS_VOLUMES";

void ExportVolumesLocked() {
    std::string list;
    for (size_t i = 1; i < fs.volumes.size(); ++i)
        list += fs.volumes[i].path + "\n" + fs.volumes[i].name + "\n";
    setenv(kVolumesVariable, list.c_str(), 1);
}

// Takes the lock; the first caller reads the volumes a launcher passed on.
std::unique_lock<std::mutex> Locked() {
    std::unique_lock<std::mutex> hold(fs.mutex);
    if (!fs.initialised) {
        // Made as the library loads (below), where nothing runs short yet.
        fs.initialised = true;
        fs.volumes.assign(1, Volume{"boot", "/boot"});
        const char* list = std::getenv(kVolumesVariable);
        for (const char* at = list; at != nullptr && *at != '\0';) {
            const char* pathEnd = std::strchr(at, '\n');
            const char* nameEnd = pathEnd != nullptr ? std::strchr(pathEnd + 1, '\n') : nullptr;
            if (nameEnd == nullptr)
                break;
            // The variable comes from outside: a name too long for the
            // B_FILE_NAME_LENGTH buffers of BVolume::GetName is left out, as
            // bekits_mount_volume refuses it.
            if (nameEnd - (pathEnd + 1) < B_FILE_NAME_LENGTH)
                fs.volumes.push_back(
                    Volume{std::string(pathEnd + 1, nameEnd), std::string(at, pathEnd)});
            at = nameEnd + 1;
        }
    }
    return hold;
}

[[maybe_unused]] const bool volumesRead = (Locked(), true);

bool WriteFile(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written;
}

// A mount namespace of our own, in a user namespace where we are root when
// the process may not mount (it keeps its files' owners on the host).
bool Unshare() {
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
        return true;
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return WriteFile("/proc/self/setgroups", "deny") &&
           WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool Bind(const std::string& from, const std::string& to) {
    return mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// Each top-level entry of the host's root in the new root, but /boot, which
// the kits' root provides: directories and files bound, links copied.
bool MirrorHostRoot(const std::string& tree) {
    DIR* root = opendir("/");
    if (root == nullptr)
        return false;
    bool ok = true;
    while (dirent* entry = readdir(root)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "boot")
            continue;
        std::string host = "/" + name, target = tree + host;
        struct stat status;
        if (lstat(host.c_str(), &status) != 0)
            continue;
        if (S_ISLNK(status.st_mode)) {
            char link[PATH_MAX];
            ssize_t length = readlink(host.c_str(), link, sizeof link - 1);
            if (length > 0) {
                link[length] = '\0';
                ok = symlink(link, target.c_str()) == 0 && ok;
            }
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            ok = mkdir(target.c_str(), 0755) == 0 && Bind(host, target) && ok;
            continue;
        }
        // A stray file at the top (a socket, say) that cannot be bound is
        // left out; a directory left out would break the program.
        if (int fd = open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644); fd >= 0) {
            close(fd);
            if (!Bind(host, target))
                unlink(target.c_str());
        }
    }
    closedir(root);
    return ok;
}

// A volume's directory on the kits' root, at its path in this root.
status_t MountLocked(const std::string& path) {
    if (!MakeDirectories(fs.hostRoot + path) || !MakeDirectories(path))
        return B_ERROR;
    return Bind(fs.hostRoot + path, path) ? B_OK : B_ERROR;
}

status_t EnterLocked(const std::string& hostRoot) {
    char current[PATH_MAX];
    if (getcwd(current, sizeof current) == nullptr)
        std::strcpy(current, "/");
    if (!Unshare())
        return B_NOT_ALLOWED;
    // Nothing done here reaches the host's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return B_NOT_ALLOWED;
    char pattern[] = "/tmp/bekits-root-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return B_ERROR;
    const std::string tree = pattern;
    const std::string oldRoot = tree + "/.host";
    if (mount("bekits", tree.c_str(), "tmpfs", 0, "mode=0755") != 0 || !MirrorHostRoot(tree) ||
        mkdir(oldRoot.c_str(), 0700) != 0 ||
        syscall(SYS_pivot_root, tree.c_str(), oldRoot.c_str()) != 0 || chdir("/") != 0) {
        rmdir(pattern);
        return B_ERROR;
    }
    umount2("/.host", MNT_DETACH);
    rmdir("/.host");
    // The new root shows through the host's /tmp as well: gone from there.
    umount2(pattern, MNT_DETACH);
    rmdir(pattern);
    fs.hostRoot = hostRoot;
    status_t status = MountLocked("/boot");
    if (chdir(current) != 0 && chdir("/") != 0)
        return B_ERROR;
    return status;
}

} // namespace

namespace bekits {

bool AppPath(char* out, size_t size) {
    auto hold = Locked();
    if (fs.appPath.empty()) {
        char exe[B_PATH_NAME_LENGTH];
        ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length > 0 && !NoThrow(false, [&] {
                fs.appPath.assign(exe, size_t(length));
                return true;
            }))
            return false;
    }
    if (fs.appPath.empty() || fs.appPath.size() >= size)
        return false;
    std::memcpy(out, fs.appPath.c_str(), fs.appPath.size() + 1);
    return true;
}

bool VolumeAt(int32 index, std::string* name, std::string* path) {
    auto hold = Locked();
    if (index < 0 || size_t(index) >= fs.volumes.size())
        return false;
    return NoThrow(false, [&] {
        if (name != nullptr)
            *name = fs.volumes[size_t(index)].name;
        if (path != nullptr)
            *path = fs.volumes[size_t(index)].path;
        return true;
    });
}

} // namespace bekits

status_t bekits_enter_root(const char* hostDirectory) {
    if (hostDirectory == nullptr || hostDirectory[0] != '/')
        return B_BAD_VALUE;
    std::string hostRoot;
    if (!bekits::NoThrow(false, [&] {
            hostRoot = hostDirectory;
            return true;
        }))
        return B_NO_MEMORY;
    while (hostRoot.size() > 1 && hostRoot.back() == '/')
        hostRoot.pop_back();
    auto hold = Locked();
    if (!fs.hostRoot.empty())
        return B_NOT_ALLOWED;
    return bekits::NoThrow(status_t(B_NO_MEMORY), [&] { return EnterLocked(hostRoot); });
}

void bekits_set_app_path(const char* path) {
    auto hold = Locked();
    bekits::NoThrow(false, [&] {
        fs.appPath = path != nullptr ? path : "";
        return true;
    });
}

status_t bekits_mount_volume(const char* name, const char* path) {
    if (name == nullptr || path == nullptr || path[0] != '/' || path[1] == '\0' ||
        std::strchr(path + 1, '/') != nullptr || std::strchr(name, '\n') != nullptr ||
        std::strchr(path, '\n') != nullptr || std::strcmp(path, "/boot") == 0)
        return B_BAD_VALUE;
    if (std::strlen(name) >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    auto hold = Locked();
    if (fs.hostRoot.empty())
        return B_NOT_ALLOWED;
    // A path taken by an entry of the host's root or another volume stays so.
    struct stat status;
    if (lstat(path, &status) == 0)
        return B_NOT_ALLOWED;
    return bekits::NoThrow(status_t(B_NO_MEMORY), [&] {
        status_t mounted = MountLocked(path);
        if (mounted != B_OK)
            return mounted;
        fs.volumes.push_back(Volume{name, path});
        ExportVolumesLocked();
        return status_t(B_OK);
    });
}
