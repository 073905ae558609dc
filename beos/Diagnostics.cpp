#include <Alert.h>
#include <OS.h>

#include <cstdio>
#include <new>

#include "NuvLib/Core.h"

// The system debugger stops the program; when it is continued from there,
// the caller goes on. The lines before it must arrive first, also when
// standard output is a pipe or a file.
void Nuv_Debugger(const char* message) {
    std::fflush(nullptr);
    debugger(message);
}

// A null label is no button; the alert deletes itself once answered.
int Nuv_Alert(const char* text, const char* button0, const char* button1, const char* button2) {
    auto* alert = new (std::nothrow)
        BAlert("", text, button0, button1, button2, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    return alert ? alert->Go() : -1;
}
