// Storage Kit over a host directory that stands for the file system's
// root: paths, entries, directories and the mounted volumes.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BeKitsControl.h"
#include "Directory.h"
#include "Entry.h"
#include "Layer.h"
#include "Path.h"
#include "VolumeRoster.h"

namespace {

struct Volume {
    std::string name;
    std::string path;
};

struct FileSystem {
    std::mutex mutex;
    bool initialised = false;
    std::string root; // host directory, no trailing '/'; "" for the host's root
    std::string appPath;
    std::vector<Volume> volumes;
};

FileSystem& fs = *new FileSystem;

std::string Host(const std::string& root, const char* path) {
    return path[0] == '/' ? root + path : std::string(path);
}

void MakeHostDirectories(const std::string& hostPath) {
    for (size_t slash = hostPath.find('/', 1); slash != std::string::npos;
         slash = hostPath.find('/', slash + 1))
        mkdir(hostPath.substr(0, slash).c_str(), 0777);
    mkdir(hostPath.c_str(), 0777);
}

void SetRootLocked(const char* directory) {
    fs.root = directory != nullptr ? directory : "";
    while (!fs.root.empty() && fs.root.back() == '/')
        fs.root.pop_back();
    // The boot volume is always mounted, on a root of our own as well.
    fs.volumes.assign(1, Volume{"boot", "/boot"});
    if (!fs.root.empty())
        MakeHostDirectories(fs.root + "/boot");
}

// Takes the lock; the first caller sets up what the environment asks.
std::unique_lock<std::mutex> Locked() {
    std::unique_lock<std::mutex> hold(fs.mutex);
    if (!fs.initialised) {
        fs.initialised = true;
        SetRootLocked(std::getenv("BEKITS_ROOT"));
    }
    return hold;
}

// The running executable as a path on the root. One outside a root of our
// own appears installed in /boot/apps.
std::string DefaultAppPath(const std::string& root) {
    char exe[B_PATH_NAME_LENGTH];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return "";
    exe[length] = '\0';
    std::string host(exe);
    if (root.empty())
        return host;
    if (host.compare(0, root.size() + 1, root + "/") == 0)
        return host.substr(root.size());
    MakeHostDirectories(root + "/boot/apps");
    return "/boot/apps/" + host.substr(host.rfind('/') + 1);
}

// path made absolute and normalised into out; false when it does not fit
// or the current directory is not on the root.
status_t Normalise(const char* path, char (&out)[B_PATH_NAME_LENGTH]) {
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string whole = path;
    if (path[0] != '/') {
        std::string current = bekits::CurrentDirectory();
        if (current.empty())
            return B_ENTRY_NOT_FOUND;
        whole = current + "/" + whole;
    }
    std::vector<std::string> parts;
    for (size_t start = 0; start < whole.size();) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty())
        result = "/";
    if (result.size() >= sizeof out)
        return B_NAME_TOO_LONG;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return B_OK;
}

bool IsHostDirectory(const char* path) {
    struct stat status;
    return be_stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

namespace bekits {

std::string HostPath(const char* path) {
    auto hold = Locked();
    return Host(fs.root, path);
}

std::string AppPath() {
    auto hold = Locked();
    if (fs.appPath.empty())
        fs.appPath = DefaultAppPath(fs.root);
    return fs.appPath;
}

std::string CurrentDirectory() {
    char host[B_PATH_NAME_LENGTH];
    if (getcwd(host, sizeof host) == nullptr)
        return "";
    auto hold = Locked();
    std::string current(host);
    if (fs.root.empty())
        return current;
    if (current == fs.root)
        return "/";
    if (current.compare(0, fs.root.size() + 1, fs.root + "/") == 0)
        return current.substr(fs.root.size());
    return "";
}

} // namespace bekits

int be_chdir(const char* path) {
    return chdir(bekits::HostPath(path).c_str());
}

int be_mkdir(const char* path, mode_t mode) {
    return mkdir(bekits::HostPath(path).c_str(), mode);
}

int be_stat(const char* path, struct stat* status) {
    return stat(bekits::HostPath(path).c_str(), status);
}

void bekits_set_root(const char* hostDirectory) {
    std::lock_guard<std::mutex> hold(fs.mutex);
    fs.initialised = true;
    fs.appPath.clear();
    SetRootLocked(hostDirectory);
}

bool bekits_host_path(const char* path, char* out, size_t size) {
    std::string host = bekits::HostPath(path);
    if (host.size() >= size)
        return false;
    std::memcpy(out, host.c_str(), host.size() + 1);
    return true;
}

void bekits_set_app_path(const char* path) {
    auto hold = Locked();
    fs.appPath = path != nullptr ? path : "";
}

status_t bekits_mount_volume(const char* name, const char* path) {
    if (name == nullptr || path == nullptr || path[0] != '/')
        return B_BAD_VALUE;
    if (std::strlen(name) >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    auto hold = Locked();
    MakeHostDirectories(Host(fs.root, path));
    fs.volumes.push_back(Volume{name, path});
    return B_OK;
}

BPath::BPath() : status(B_NO_INIT) {
    path[0] = '\0';
}

BPath::BPath(const char* path) : BPath() {
    SetTo(path);
}

BPath::~BPath() {}

status_t BPath::SetTo(const char* path) {
    status = Normalise(path, this->path);
    if (status != B_OK)
        this->path[0] = '\0';
    return status;
}

void BPath::Unset() {
    status = B_NO_INIT;
    path[0] = '\0';
}

status_t BPath::InitCheck() const {
    return status;
}

const char* BPath::Path() const {
    return status == B_OK ? path : nullptr;
}

const char* BPath::Leaf() const {
    if (status != B_OK)
        return nullptr;
    return std::strrchr(path, '/') + 1;
}

BEntry::BEntry() : status(B_NO_INIT) {}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry() {
    SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : BEntry() {
    SetTo(path, traverse);
}

BEntry::~BEntry() {}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
    if (ref == nullptr)
        return status = B_BAD_VALUE;
    return SetTo(ref->path, traverse);
}

status_t BEntry::SetTo(const char* path, bool) {
    status = Normalise(path, ref.path);
    if (status != B_OK)
        return status;
    std::string parent(ref.path);
    parent = parent.substr(0, parent.rfind('/'));
    if (!IsHostDirectory(parent.empty() ? "/" : parent.c_str()))
        status = B_ENTRY_NOT_FOUND;
    return status;
}

status_t BEntry::InitCheck() const {
    return status;
}

bool BEntry::Exists() const {
    struct stat status;
    return this->status == B_OK && be_stat(ref.path, &status) == 0;
}

bool BEntry::IsDirectory() const {
    return status == B_OK && IsHostDirectory(ref.path);
}

status_t BEntry::GetRef(entry_ref* ref) const {
    if (status != B_OK)
        return status;
    *ref = this->ref;
    return B_OK;
}

status_t BEntry::GetPath(BPath* path) const {
    if (status != B_OK)
        return status;
    return path->SetTo(ref.path);
}

status_t BEntry::GetName(char* name) const {
    if (status != B_OK)
        return status;
    const char* leaf = std::strrchr(ref.path, '/') + 1;
    std::strncpy(name, leaf, B_FILE_NAME_LENGTH - 1);
    name[B_FILE_NAME_LENGTH - 1] = '\0';
    return B_OK;
}

BDirectory::BDirectory() : status(B_NO_INIT) {}

BDirectory::BDirectory(const char* path) : BDirectory() {
    SetTo(path);
}

BDirectory::~BDirectory() {}

status_t BDirectory::SetTo(const char* path) {
    status = Normalise(path, ref.path);
    if (status == B_OK && !IsHostDirectory(ref.path))
        status = B_ENTRY_NOT_FOUND;
    return status;
}

status_t BDirectory::InitCheck() const {
    return status;
}

status_t BDirectory::GetEntry(BEntry* entry) const {
    if (status != B_OK)
        return status;
    return entry->SetTo(ref.path);
}

BVolume::BVolume() : device(-1) {}

BVolume::~BVolume() {}

status_t BVolume::InitCheck() const {
    return device >= 0 ? B_OK : B_NO_INIT;
}

int32 BVolume::Device() const {
    return device;
}

status_t BVolume::GetName(char* name) const {
    auto hold = Locked();
    if (device < 0 || size_t(device) >= fs.volumes.size())
        return B_BAD_VALUE;
    const std::string& volumeName = fs.volumes[size_t(device)].name;
    std::memcpy(name, volumeName.c_str(), volumeName.size() + 1);
    return B_OK;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const {
    std::string path;
    {
        auto hold = Locked();
        if (device < 0 || size_t(device) >= fs.volumes.size())
            return B_BAD_VALUE;
        path = fs.volumes[size_t(device)].path;
    }
    return directory->SetTo(path.c_str());
}

BVolumeRoster::BVolumeRoster() : next(0) {}

BVolumeRoster::~BVolumeRoster() {}

status_t BVolumeRoster::GetNextVolume(BVolume* volume) {
    auto hold = Locked();
    if (size_t(next) >= fs.volumes.size())
        return B_BAD_VALUE;
    volume->device = next++;
    return B_OK;
}

void BVolumeRoster::Rewind() {
    next = 0;
}

status_t BVolumeRoster::GetBootVolume(BVolume* volume) {
    volume->device = 0;
    return B_OK;
}
