#include <time.h>

#include "kdsdk/detail/clock_platform.h"
#include "kdsdk/timestamp.h"

namespace kdsdk {

// The same unit as on Windows: 100-ns ticks since 1970.
std::int64_t timer::get_current_microseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 10'000'000 + now.tv_nsec / 100;
}

bool detail::local_time_now(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    return ::localtime_r(&now, &out) != nullptr;
}

}  // namespace kdsdk
