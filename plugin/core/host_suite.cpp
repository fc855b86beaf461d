/*
 * Turns host error codes into exceptions.
 */
#include "plugin/core/host_suite.h"

#include <string>

#include "kdsdk/text.h"

namespace quorix {

void check_host(AE_Err err, std::string_view function) {
    if (err == AE_Err_NONE) return;
    // A string_view need not end in a null, so %.*s takes its length.
    throw kd_exception(kdsdk::format("the host answered error %d to %.*s", static_cast<int>(err),
                                     static_cast<int>(function.size()), function.data()));
}

}  // namespace quorix
