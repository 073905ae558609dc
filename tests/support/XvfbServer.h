#ifndef NUV_TESTS_SUPPORT_XVFBSERVER_H
#define NUV_TESTS_SUPPORT_XVFBSERVER_H

// A private X server for one test or benchmark: Xvfb picks a free display
// number itself (-displayfd), DISPLAY points the library at it, and the
// caller keeps a connection of its own to inject input and read pixels back.

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/ServerProcess.h"

namespace nuv_test {

class XvfbServer {
  public:
    // screenArgs: e.g. {"-screen", "0", "640x480x24"}.
    explicit XvfbServer(const std::vector<std::string>& screenArgs) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-nolisten", "tcp",        "-noreset"};
        args.insert(args.end(), screenArgs.begin(), screenArgs.end());
        pid = StartServer(args, EnvironmentWithout({}), "/dev/null", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        while (pid != 0 && poll(&wait, 1, 10000) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return;
        }
        name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        display = XOpenDisplay(name.c_str());
    }

    ~XvfbServer() {
        if (display) {
            XCloseDisplay(display);
        }
        EndServer(pid);
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The test's own connection; null when the server did not start.
    Display* display = nullptr;
    std::string name;

    // The server's process, for measuring what it costs.
    pid_t Pid() const { return pid; }

  private:
    pid_t pid = 0;
};

// A program run beside the server for one test (a window manager, a
// compositing manager), ended with the test. Its output is discarded.
class XProgram {
  public:
    XProgram(const XvfbServer& server, const std::vector<std::string>& command)
        : pid(StartServer(command, WithDisplay(server.name))) {}
    ~XProgram() { EndServer(pid); }
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

  private:
    static std::vector<std::string> WithDisplay(const std::string& name) {
        std::vector<std::string> env = EnvironmentWithout({"DISPLAY="});
        env.push_back("DISPLAY=" + name);
        return env;
    }
    pid_t pid;
};

// Waits up to 10 s for a manager to own the selection (_NET_WM_CM_S0 for a
// compositing manager, WM_S0 for a window manager); false if none came.
inline bool WaitForSelectionOwner(Display* d, const char* selection) {
    const Atom atom = XInternAtom(d, selection, False);
    for (int i = 0; i < 1000; i++) {
        if (XGetSelectionOwner(d, atom) != None) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

// Waits up to 5 s for a mapped top-level window of this name; 0 if none came.
inline Window WaitForWindowNamed(Display* d, const char* title) {
    for (int tries = 0; tries < 250; tries++) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && !found; i++) {
            XWindowAttributes a;
            char* name = nullptr;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                XFetchName(d, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0) {
                    found = children[i];
                }
                XFree(name);
            }
        }
        if (children) {
            XFree(children);
        }
        if (found) {
            return found;
        }
        usleep(20000);
    }
    return 0;
}

} // namespace nuv_test

#endif
