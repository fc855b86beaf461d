#pragma once

#include <ctime>

namespace kdsdk::detail {

// The current local time; false when the system cannot tell.
bool local_time_now(std::tm& out);

}  // namespace kdsdk::detail
