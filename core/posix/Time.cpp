#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/time.h>

#include "NuvLib/Core.h"

namespace {

// Seconds of the time of day at the first call; 0 until then.
std::atomic<int32_t> clockBase{0};

} // namespace

// The first caller to store its seconds sets the base. A caller that loses
// that race reads the time again, since its first reading may predate the
// base, so that no caller ever sees a time before the first.
int32_t Nuv_TimeValueMS() {
    timeval now;
    gettimeofday(&now, nullptr);
    int32_t base = clockBase.load(std::memory_order_acquire);
    if (base == 0) {
        int32_t seconds = int32_t(now.tv_sec);
        if (clockBase.compare_exchange_strong(base, seconds, std::memory_order_acq_rel))
            base = seconds;
        else
            gettimeofday(&now, nullptr);
    }
    // Unsigned arithmetic wraps after about 24.8 days, as the signed result
    // is documented to, without signed overflow.
    uint32_t seconds = uint32_t(now.tv_sec) - uint32_t(base);
    return int32_t(seconds * 1000u + uint32_t(now.tv_usec / 1000));
}

// nanosleep takes the whole request, however long, so sleeps beyond the
// 32-bit microsecond range (about 71 minutes) need no special case; a signal
// does not cut the sleep short.
int32_t Nuv_TimeSleepMS(int32_t ms) {
    if (ms <= 0)
        return ms;
    timespec left{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return ms;
}
