#include <ctime>

#include "NuvLib/Core.h"

// Seconds of the calendar time.
int32_t Nuv_TimeClock() {
    return int32_t(std::time(nullptr));
}
