#include <cstdio>

#include "NuvLib/Core.h"

int Nuv_ImageFileGetInfo(const char*, int*, int*) {
    std::printf("Nuv_ImageFileGetInfo: Unimplemented\n");
    return -1;
}

int Nuv_ImageFileLoad(const char*, uint8_t*, int, int, int) {
    std::printf("Nuv_ImageFileLoad: Unimplemented\n");
    return -1;
}
