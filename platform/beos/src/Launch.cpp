// bekits-launch: runs a program as it would run on a BeOS machine, with
// the boot volume at /boot and the named volumes mounted beside it for all
// of its file calls (see README.md).
//
//   bekits-launch [--root DIR] [--volume NAME]... [--app DIR] PROGRAM [ARGUMENT]...
//
// DIR of --root (else $BEKITS_ROOT) is the host directory whose boot/ is
// /boot and whose NAME/ is the volume NAME at /NAME. The program file
// appears in the directory --app names on the root, by default
// /boot/apps/PROGRAM'S-NAME, as the program's own directory bound there.
// A run path of the program's relative to $ORIGIN that leads out of its
// directory (an installed game's ../lib) is given to the dynamic linker by
// its host path, which the BeOS file system still holds.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BeKitsControl.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: bekits-launch [--root DIR] [--volume NAME]... [--app DIR] "
                         "PROGRAM [ARGUMENT]...\n");
    return 2;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "bekits-launch: %s\n", what.c_str());
    return 127;
}

bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// The program's run path (DT_RUNPATH, else DT_RPATH) from its dynamic
// section, empty when it has none or the file is no ELF file of this kind.
template <typename Header, typename Segment, typename Dynamic>
std::string RunPath(const std::string& file) {
    auto read = [&](auto& record, uint64_t offset) {
        if (offset > file.size() || file.size() - offset < sizeof record)
            return false;
        std::memcpy(&record, file.data() + offset, sizeof record);
        return true;
    };
    Header header;
    if (!read(header, 0))
        return "";
    std::vector<Segment> loads;
    Segment dynamic{};
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        Segment segment;
        if (!read(segment, header.e_phoff + i * header.e_phentsize))
            return "";
        if (segment.p_type == PT_LOAD)
            loads.push_back(segment);
        else if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    uint64_t strings = 0, runPath = 0, rPath = 0;
    bool haveStrings = false, haveRunPath = false, haveRPath = false;
    for (uint64_t at = 0; at + sizeof(Dynamic) <= dynamic.p_filesz; at += sizeof(Dynamic)) {
        Dynamic entry;
        if (!read(entry, dynamic.p_offset + at) || entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_STRTAB)
            haveStrings = true, strings = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_RUNPATH)
            haveRunPath = true, runPath = entry.d_un.d_val;
        else if (entry.d_tag == DT_RPATH)
            haveRPath = true, rPath = entry.d_un.d_val;
    }
    if (!haveStrings || !(haveRunPath || haveRPath))
        return "";
    for (const Segment& load : loads) {
        if (strings < load.p_vaddr || strings - load.p_vaddr >= load.p_filesz)
            continue;
        const uint64_t at =
            strings - load.p_vaddr + load.p_offset + (haveRunPath ? runPath : rPath);
        if (at >= file.size())
            return "";
        return std::string(file.c_str() + at);
    }
    return "";
}

// The host directories of the program's $ORIGIN run path that lie outside
// its own directory, separated by colons.
std::string OutsideLibraries(const char* program, const std::string& directory) {
    std::ifstream in(program, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return "";
    const std::string runPath = file[EI_CLASS] == ELFCLASS64
                                    ? RunPath<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(file)
                                    : RunPath<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(file);
    std::string found;
    size_t start = 0;
    while (start <= runPath.size()) {
        size_t end = runPath.find(':', start);
        if (end == std::string::npos)
            end = runPath.size();
        const std::string entry = runPath.substr(start, end - start);
        start = end + 1;
        std::string path;
        for (const char* origin : {"$ORIGIN", "${ORIGIN}"})
            if (entry.compare(0, std::strlen(origin), origin) == 0)
                path = directory + entry.substr(std::strlen(origin));
        char resolved[PATH_MAX];
        if (path.empty() || realpath(path.c_str(), resolved) == nullptr)
            continue;
        const std::string host(resolved);
        if (host == directory || host.compare(0, directory.size() + 1, directory + "/") == 0)
            continue;
        found += (found.empty() ? "" : ":") + host;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const char* rootVariable = std::getenv("BEKITS_ROOT");
    std::string root = rootVariable != nullptr ? rootVariable : "";
    std::string appDirectory;
    std::vector<std::string> volumes;
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (std::strcmp(argv[at], "--root") == 0)
            root = argv[at + 1];
        else if (std::strcmp(argv[at], "--volume") == 0)
            volumes.push_back(argv[at + 1]);
        else if (std::strcmp(argv[at], "--app") == 0)
            appDirectory = argv[at + 1];
        else
            return Usage();
    }
    if (at >= argc || root.empty())
        return Usage();
    char program[PATH_MAX], hostRoot[PATH_MAX];
    if (realpath(argv[at], program) == nullptr)
        return Fail(std::string(argv[at]) + ": " + std::strerror(errno));
    if (!MakeDirectories(root) || realpath(root.c_str(), hostRoot) == nullptr)
        return Fail(root + ": " + std::strerror(errno));
    std::string programDirectory(program, std::strrchr(program, '/'));
    const char* name = std::strrchr(program, '/') + 1;
    if (appDirectory.empty())
        appDirectory = std::string("/boot/apps/") + name;

    std::string libraries = OutsideLibraries(program, programDirectory);
    if (!libraries.empty()) {
        if (const char* more = std::getenv("LD_LIBRARY_PATH"); more != nullptr && *more)
            libraries += std::string(":") + more;
        setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
    }

    status_t entered = bekits_enter_root(hostRoot);
    if (entered != B_OK)
        return Fail("the system refuses a private mount namespace (" + std::to_string(entered) +
                    ")");
    for (const std::string& volume : volumes)
        if (bekits_mount_volume(volume.c_str(), ("/" + volume).c_str()) != B_OK)
            return Fail("cannot mount the volume " + volume);
    if (appDirectory[0] != '/' || !MakeDirectories(appDirectory) ||
        mount(programDirectory.c_str(), appDirectory.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return Fail("cannot place the program in " + appDirectory + ": " + std::strerror(errno));

    std::string path = appDirectory + "/" + name;
    argv[at] = &path[0];
    execv(path.c_str(), argv + at);
    return Fail(path + ": " + std::strerror(errno));
}
