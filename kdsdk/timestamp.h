#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kdsdk {

namespace timer {
// The system clock in 100-nanosecond ticks since 1970-01-01 UTC on every platform
// (divide by 10,000,000 for seconds), whatever the name says.
std::int64_t get_current_microseconds();
}  // namespace timer

// The current local time as "%Y-%m-%d_%H.%M.%S", for capture file names.
std::string get_timestamp_string();
// The same text for a given broken-down time.
std::string format_timestamp(const std::tm& local_time);

}  // namespace kdsdk
