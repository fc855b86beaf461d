#pragma once
// The one place where the foundation's types differ by platform: the character type of
// paths and of the wide strings handed to the system. Everything else in kdsdk/ is written
// against these names; platform bodies live in kdsdk/win32/ and kdsdk/posix/.

#include <string>

namespace kdsdk {

#if defined(_WIN32)
using path_char = wchar_t;
inline constexpr path_char path_separator = L'\\';
inline constexpr path_char foreign_separator = L'/';
#else
using path_char = char;
inline constexpr path_char path_separator = '/';
inline constexpr path_char foreign_separator = '\\';
#endif

using path_string = std::basic_string<path_char>;

// An operating-system window handle (HWND on Windows), used where the foundation must own a
// system dialog without depending on the UI toolkit.
using os_window_handle = void*;

}  // namespace kdsdk
