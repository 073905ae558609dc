#include <cstdio>
#include <ctime>

#include "NuvLib/Core.h"

int32_t Nuv_TimeClock() {
    std::printf("Nuv_TimeClock: Unimplemented %d\n", int(std::time(nullptr)));
    return 0;
}
