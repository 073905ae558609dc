#include <atomic>
#include <cstdio>
#include <unistd.h>

#include "core/Process.h"

namespace {
std::atomic<void (*)()> exitHook{nullptr};
}

void Nuv_SetExitHook(void (*hook)()) {
    exitHook = hook;
}

void Nuv_ExitProcess(int status) {
    if (void (*hook)() = exitHook.exchange(nullptr)) {
        hook();
    }
    std::fflush(nullptr);
    _exit(status);
}
