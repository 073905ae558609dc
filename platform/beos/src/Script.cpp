// A scripted user for the window server: BEKITS_SCRIPT names a file of
// commands, run one after the other on a thread of the layer once the
// desktop exists. One command a line, numbers decimal or 0x hex:
//   wait MS              press KEY | release KEY | tap KEY (BeOS key codes)
//   pointer X Y          buttons MASK (bit 0 primary, 1 secondary, 2 tertiary)
//   cover L T R B RGB    move ID X Y | close ID (covers are numbered from 1)
//   workspace N          closebutton
//   shot HOSTPATH        echo TEXT
// A line starting with # is a comment.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>

#include "BeKitsControl.h"
#include "Layer.h"
#include "WindowServer.h"

namespace {

int32 Number(std::istringstream& in) {
    std::string word;
    in >> word;
    return int32(std::strtol(word.c_str(), nullptr, 0));
}

void Pause(int32 ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RunLine(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#') {
        return;
    } else if (command == "wait") {
        Pause(Number(in));
    } else if (command == "press") {
        bekits_press_key(uint8(Number(in)));
    } else if (command == "release") {
        bekits_release_key(uint8(Number(in)));
    } else if (command == "tap") {
        // Held over a few polls of a 15 ms input loop.
        const uint8 key = uint8(Number(in));
        bekits_press_key(key);
        Pause(60);
        bekits_release_key(key);
        Pause(60);
    } else if (command == "pointer") {
        const int32 x = Number(in);
        bekits_move_pointer(x, Number(in));
    } else if (command == "buttons") {
        bekits_set_buttons(uint32(Number(in)));
    } else if (command == "cover") {
        const int32 l = Number(in), t = Number(in), r = Number(in), b = Number(in);
        bekits_open_cover(l, t, r, b, uint32(Number(in)));
    } else if (command == "move") {
        const int32 id = Number(in), x = Number(in);
        bekits_move_cover(id, x, Number(in));
    } else if (command == "close") {
        bekits_close_cover(Number(in));
    } else if (command == "workspace") {
        bekits_switch_workspace(uint32(Number(in)));
    } else if (command == "closebutton") {
        bekits_press_close_button();
    } else if (command == "shot") {
        std::string path;
        std::getline(in >> std::ws, path);
        std::printf(bekits_write_png(path.c_str()) ? "bekits: screenshot %s\n"
                                                   : "bekits: cannot write %s\n",
                    path.c_str());
        std::fflush(stdout);
    } else if (command == "echo") {
        std::string text;
        std::getline(in >> std::ws, text);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "bekits: unknown script command: %s\n", line.c_str());
    }
}

void* RunScript(void* argument) {
    std::unique_ptr<std::string> path(static_cast<std::string*>(argument));
    std::ifstream script(*path);
    if (!script)
        std::fprintf(stderr, "bekits: cannot read script %s\n", path->c_str());
    for (std::string line; std::getline(script, line);)
        RunLine(line);
    return nullptr;
}

} // namespace

// A POSIX thread, so that a system without room for it leaves the program
// running unscripted instead of throwing out of the first window call.
void WindowServer::StartScript() {
    const char* file = std::getenv("BEKITS_SCRIPT");
    if (!file || !*file)
        return;
    auto* path = new (std::nothrow) std::string;
    const bool copied = path != nullptr && bekits::NoThrow(false, [&] {
                            path->assign(file);
                            return true;
                        });
    pthread_t thread;
    if (copied && pthread_create(&thread, nullptr, RunScript, path) == 0) {
        pthread_detach(thread);
        return;
    }
    delete path;
    std::fprintf(stderr, "bekits: the scripted user cannot start its thread\n");
}
