#include <cstdio>
#include <unistd.h>

#include "NuvLib/Core.h"
#include "core/Process.h"

void Nuv_ExitProcess(int status) {
    std::fflush(nullptr);
    _exit(status);
}

void Nuv_Debugger(const char* message) {
    std::printf("ERROR: %s\n", message);
    Nuv_ExitProcess(1);
}
