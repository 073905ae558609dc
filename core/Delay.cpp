#include "NuvLib/Core.h"

uint8_t Nuv_DisableDelay = 0;

void Nuv_TimeDelayDisable(bool flag) {
    Nuv_DisableDelay = flag;
}

bool Nuv_TimeDelayIsDisabled() {
    return Nuv_DisableDelay != 0;
}
