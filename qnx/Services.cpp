// The QNX deliverable's alert boxes, key map and image files: there are
// none, and each says so. The image-file forms that end the process do so
// with status 1, as the library's other failures do.

#include <cstdio>

#include "NuvLib/Core.h"
#include "NuvLib/QNX.h"
#include "core/Process.h"

int Nuv_Alert(const char*, const char*, const char*, const char*) {
    std::printf("Nuv_Alert: Unimplemented\n");
    return 0;
}

int Nuv_Alert(const char*, ...) {
    std::printf("Nuv_Alert\n");
    Nuv_ExitProcess(0);
}

bool Nuv_KeyGetMap(uint8_t*) {
    std::printf("Nuv_KeyGetMap: Unimplemented\n");
    return false;
}

int Nuv_ImageFileGetInfo(const char* file, ...) {
    std::printf("Nuv_ImageFileGetInfo '%s' not implemented\n", file);
    Nuv_ExitProcess(1);
}

int Nuv_ImageFileLoad(const char* file, ...) {
    std::printf("Nuv_ImageFileLoad '%s' not implemented\n", file);
    Nuv_ExitProcess(1);
}
