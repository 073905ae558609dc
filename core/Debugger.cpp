#include <cstdio>

#include "NuvLib/Core.h"
#include "core/Process.h"

void Nuv_Debugger(const char* message) {
    std::printf("ERROR: %s\n", message);
    Nuv_ExitProcess(1);
}
