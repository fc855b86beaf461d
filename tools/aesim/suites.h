#pragma once
// The host's suite tables (internal to aesim).

#include <cstdint>

#include "plugin/host/ae_general.h"

namespace aesim {

const AE_BasicSuite* basic_suite_table();
// The table served for that name and version, or null.
const void* find_suite(const char* name, int32_t version);

}  // namespace aesim
