#ifndef NUV_TESTS_BEOS_BEGAME_H
#define NUV_TESTS_BEOS_BEGAME_H

// Runs a game on the BeOS deliverable: in a child process, with the boot
// volume and any mounted volume in a temporary directory, the program file at a given
// path on it, and the debugger recording instead of stopping.

#include <BeKitsControl.h>
#include <NuvLib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace nuv_test {

inline std::function<int()>& GameBody() {
    static std::function<int()> body;
    return body;
}

inline int GameMain(int, char**) {
    return GameBody()();
}

// Creates every directory of path under root, and the file itself when
// asked.
inline void MakeOnRoot(const TempDir& root, const std::string& path, bool file = false) {
    std::string host = root.path() + path;
    for (size_t slash = root.path().size() + 1;
         (slash = host.find('/', slash)) != std::string::npos; ++slash)
        mkdir(host.substr(0, slash).c_str(), 0777);
    if (file)
        std::ofstream(host).put('\n');
    else
        mkdir(host.c_str(), 0777);
}

struct GameOptions {
    std::string appPath = "/boot/apps/Game/game";
    std::function<void()> before; // in the child, before Nuv_Main
    std::function<void()> after;  // and after it returned
    int timeoutMs = 20000;
};

// A temporary root shared by a test program's games, holding the program
// file at the default path.
inline const TempDir& GameRoot() {
    static TempDir root;
    static bool made = (MakeOnRoot(root, GameOptions().appPath, true), true);
    (void)made;
    return root;
}

// The child prints "Nuv_Main returned %d\n" with Nuv_Main's result and
// exits with it (99 when a sanitizer build finds memory leaked).
inline ChildResult RunGame(const TempDir& root, std::function<int()> game,
                           const GameOptions& options = {}) {
    return RunInChild(
        [&] {
            // As the launcher does: the BeOS file system for the whole game.
            status_t entered = bekits_enter_root(root.path().c_str());
            if (entered != B_OK) {
                std::printf("bekits_enter_root: %d\n", int(entered));
                return 98;
            }
            bekits_set_app_path(options.appPath.c_str());
            bekits_debugger_record(true);
            GameBody() = game;
            if (options.before)
                options.before();
            char name[] = "game";
            char* argv[] = {name, nullptr};
            int result = Nuv_Main(1, argv, GameMain);
            if (options.after)
                options.after();
            std::printf("Nuv_Main returned %d\n", result);
#if defined(__SANITIZE_ADDRESS__)
            // The child leaves through _exit, before the usual leak check.
            if (__lsan_do_recoverable_leak_check() != 0)
                return 99;
#endif
            return result;
        },
        options.timeoutMs);
}

inline std::string DebuggerLast() {
    char text[256];
    bekits_debugger_last(text, sizeof text);
    return text;
}

} // namespace nuv_test

#endif
