#ifndef NUV_TESTS_SUPPORT_XVFBSERVER_H
#define NUV_TESTS_SUPPORT_XVFBSERVER_H

// A private X server for one test or benchmark: Xvfb picks a free display
// number itself (-displayfd), DISPLAY points the library at it, and the
// caller keeps a connection of its own to inject input and read pixels back.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace nuv_test {

class XvfbServer {
  public:
    // screenArgs: e.g. {"-screen", "0", "640x480x24"}.
    explicit XvfbServer(const std::vector<std::string>& screenArgs) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::string fd = std::to_string(fds[1]);
            std::vector<std::string> args = {"Xvfb",      "-displayfd", fd,
                                             "-nolisten", "tcp",        "-noreset"};
            args.insert(args.end(), screenArgs.begin(), screenArgs.end());
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        while (pid > 0 && poll(&wait, 1, 10000) > 0) {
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
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The test's own connection; null when the server did not start.
    Display* display = nullptr;
    std::string name;

    // The server's process, for measuring what it costs.
    pid_t Pid() const { return pid; }

  private:
    pid_t pid = -1;
};

} // namespace nuv_test

#endif
