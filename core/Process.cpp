#include <cstdio>
#include <unistd.h>

#include "core/Process.h"

void Nuv_ExitProcess(int status) {
    std::fflush(nullptr);
    _exit(status);
}
