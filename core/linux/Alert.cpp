#include <cstdio>

#include "NuvLib/Core.h"
#include "core/Process.h"

// There is no alert box here: the text goes to standard output and the
// process ends, whatever the buttons. An alert is a message to the user, not
// a fault of the library, so the status stays 0.
int Nuv_Alert(const char* text, const char*, const char*, const char*) {
    std::printf("Nuv_Alert: %s\n", text);
    Nuv_ExitProcess(0);
}
