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

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
