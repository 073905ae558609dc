// Storage Kit: paths, entries, directories and the mounted volumes, on the
// process's file system (FileSystem.cpp gives it the BeOS layout).

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Layer.h"
#include "Path.h"
#include "VolumeRoster.h"

namespace {

// path made absolute and normalised into out; false when it does not fit
// or the current directory cannot be read.
status_t Normalise(const char* path, char (&out)[B_PATH_NAME_LENGTH]) {
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    return bekits::NoThrow(status_t(B_NO_MEMORY), [&]() -> status_t {
        std::string whole = path;
        if (path[0] != '/') {
            char current[B_PATH_NAME_LENGTH];
            if (getcwd(current, sizeof current) == nullptr)
                return B_ENTRY_NOT_FOUND;
            whole = std::string(current) + "/" + whole;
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
    });
}

bool IsDirectoryAt(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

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

entry_ref::entry_ref() : device(-1), directory(-1), name(nullptr) {
    path[0] = '\0';
}

entry_ref::entry_ref(const entry_ref& other) : entry_ref() {
    *this = other;
}

entry_ref& entry_ref::operator=(const entry_ref& other) {
    if (this != &other) {
        std::memcpy(path, other.path, sizeof path);
        PathChanged();
    }
    return *this;
}

bool entry_ref::operator==(const entry_ref& other) const {
    return std::strcmp(path, other.path) == 0;
}

bool entry_ref::operator!=(const entry_ref& other) const {
    return !(*this == other);
}

void entry_ref::PathChanged() {
    char* slash = std::strrchr(path, '/');
    name = slash != nullptr ? slash + 1 : nullptr;
    device = -1;
    directory = -1;
    if (slash == nullptr)
        return;
    // The directory's identity, read with the path cut at the leaf.
    struct stat parent;
    *slash = '\0';
    if (stat(path[0] != '\0' ? path : "/", &parent) == 0) {
        device = int32(parent.st_dev);
        directory = int64(parent.st_ino);
    }
    *slash = '/';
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
        ref.path[0] = '\0';
    ref.PathChanged();
    if (status != B_OK)
        return status;
    char parent[B_PATH_NAME_LENGTH];
    std::memcpy(parent, ref.path, sizeof parent);
    *std::strrchr(parent, '/') = '\0';
    if (!IsDirectoryAt(parent[0] != '\0' ? parent : "/"))
        status = B_ENTRY_NOT_FOUND;
    return status;
}

status_t BEntry::InitCheck() const {
    return status;
}

bool BEntry::Exists() const {
    struct stat status;
    return this->status == B_OK && stat(ref.path, &status) == 0;
}

bool BEntry::IsDirectory() const {
    return status == B_OK && IsDirectoryAt(ref.path);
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
    if (status != B_OK)
        ref.path[0] = '\0';
    ref.PathChanged();
    if (status == B_OK && !IsDirectoryAt(ref.path))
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
    std::string volumeName;
    if (!bekits::VolumeAt(device, &volumeName, nullptr))
        return B_BAD_VALUE;
    std::memcpy(name, volumeName.c_str(), volumeName.size() + 1);
    return B_OK;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const {
    std::string path;
    if (!bekits::VolumeAt(device, nullptr, &path))
        return B_BAD_VALUE;
    return directory->SetTo(path.c_str());
}

BVolumeRoster::BVolumeRoster() : next(0) {}

BVolumeRoster::~BVolumeRoster() {}

status_t BVolumeRoster::GetNextVolume(BVolume* volume) {
    if (!bekits::VolumeAt(next, nullptr, nullptr))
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
