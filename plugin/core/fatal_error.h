#pragma once
// The last resort for failures that reach the host boundary: a modal error box over the host's
// main window.

#include <exception>
#include <string>

#include "plugin/host/ae_general.h"

namespace quorix {

inline constexpr const char* product_name = "Quorix";

std::string fatal_error_title();
// The exception's own message, or a general text when there is no standard exception.
std::string fatal_error_text(const std::exception* error);

// Shows the box. basic may be null (then the box has no owner). Never throws: it runs inside
// catch handlers at the host boundary.
void report_fatal_error(const std::exception* error, const AE_BasicSuite* basic) noexcept;

}  // namespace quorix
