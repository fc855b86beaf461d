/*
 * Reads the system clock, as a UTC count from 1970 and as local calendar time.
 */
#include <time.h>

#include <windows.h>

#include "kdsdk/detail/clock_platform.h"
#include "kdsdk/timestamp.h"

namespace kdsdk {

std::int64_t timer::get_current_microseconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return ticks - 116'444'736'000'000'000;  // 1601 to 1970
}

bool detail::local_time_now(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    // Microsoft's localtime_s takes the output first and returns zero on success.
    return localtime_s(&out, &now) == 0;
}

}  // namespace kdsdk
