#include <cstdio>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "core/Process.h"

void Nuv_ExitProcess() {
    std::fflush(nullptr);
    _exit(0);
}

void Nuv_Debugger(const char* message) {
    std::printf("ERROR: %s\n", message);
    Nuv_ExitProcess();
}
