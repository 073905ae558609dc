#ifndef NUV_TESTS_SUPPORT_SERVERPROCESS_H
#define NUV_TESTS_SUPPORT_SERVERPROCESS_H

// Starting and ending the programs a test runs beside itself (X servers,
// window managers, sound daemons). Such a program must never outlive the
// test: it gets SIGTERM as soon as the thread that started it ends, however
// that happens (a failed assertion in a child, _exit, a sanitizer's abort, a
// kill on timeout), so no server is left running on the machine.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nuv_test {

// The current environment without the entries that start with one of
// prefixes.
inline std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const std::string& prefix : prefixes)
            keep = keep && entry.rfind(prefix, 0) != 0;
        if (keep)
            env.push_back(entry);
    }
    return env;
}

// Called first in a child just forked from parent: the child gets signal
// when the thread that forked it ends, and ends at once should the parent
// have gone before that took effect.
inline void EndWithParent(pid_t parent, int signal) {
    prctl(PR_SET_PDEATHSIG, signal);
    if (getppid() != parent)
        _exit(127);
}

// Starts args[0] along PATH with env as its whole environment, standard
// output and error written to outputPath, and keepOpen (a descriptor meant
// for the program) left open. Returns its pid, or 0 when it cannot fork.
// Everything the child uses is made before the fork: the caller may have
// threads, so the child only makes system calls.
inline pid_t StartServer(std::vector<std::string> args, std::vector<std::string> env,
                         const std::string& outputPath = "/dev/null", int keepOpen = -1) {
    std::vector<char*> argv, envp;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        EndWithParent(parent, SIGTERM);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Only the standard streams and keepOpen reach the program, not the
        // test's X connections, pipes and sockets.
        for (int fd = STDERR_FILENO + 1; fd < 1024; fd++) {
            if (fd != keepOpen)
                fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid < 0 ? 0 : pid;
}

// Ends a program StartServer started: SIGTERM, and SIGKILL should it still
// run after 5 s.
inline void EndServer(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pid_t ended = waitpid(pid, nullptr, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace nuv_test

#endif
