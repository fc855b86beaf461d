/*
 * Formats a local time as sortable text, reading the platform clock when the caller supplies none.
 */
#include "kdsdk/timestamp.h"

#include "kdsdk/detail/clock_platform.h"

namespace kdsdk {

std::string format_timestamp(const std::tm& local_time) {
    char buffer[64] = {};
    const std::size_t length = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d_%H.%M.%S", &local_time);
    return std::string(buffer, length);
}

std::string get_timestamp_string() {
    std::tm now{};
    // A failed clock read gives an empty string instead of formatting the zeroed time.
    if (!detail::local_time_now(now)) return {};
    return format_timestamp(now);
}

}  // namespace kdsdk
