#pragma once

#include <string>

#include "kdsdk/file_path.h"

namespace kdsdk::win32 {

// The command line that makes the file browser open with the path selected.
std::wstring reveal_parameters(const file_path& path);

}  // namespace kdsdk::win32
