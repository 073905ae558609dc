#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

#include "NuvLib/Core.h"
#include "core/ThreadName.h"
#include "core/ThreadTable.h"

namespace {

struct StartRecord {
    Nuv_ThreadFunc fn;
    void* arg;
    char name[Nuv_ThreadNameSize]; // empty for none
};

void* Start(void* record) {
    StartRecord start = *static_cast<StartRecord*>(record);
    std::free(record);
    if (start.name[0] != '\0')
        Nuv_NameThisThread(start.name);
    return reinterpret_cast<void*>(intptr_t(start.fn(start.arg)));
}

} // namespace

Nuv_ThreadHandle Nuv_ThreadSpawn(Nuv_ThreadFunc fn, const char* name, void* arg) {
    Nuv_ThreadHandle handle = 0;
    // Without a function the thread would have nothing to run.
    auto* record = fn ? static_cast<StartRecord*>(std::malloc(sizeof(StartRecord))) : nullptr;
    if (record != nullptr) {
        *record = {fn, arg, {}};
        if (name != nullptr)
            std::snprintf(record->name, sizeof record->name, "%s", name);
        handle = Nuv_ThreadCreate(Start, record);
        if (handle == 0)
            std::free(record);
    }
    if (handle == 0)
        std::printf("Nuv_ThreadSpawn: unimplemented\n");
    return handle;
}

void Nuv_ThreadExit(int32_t result) {
    pthread_exit(reinterpret_cast<void*>(intptr_t(result)));
}
