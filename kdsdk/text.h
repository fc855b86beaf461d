#pragma once
// Text conversions and small string helpers. UTF-8 std::string is the text of every SDK
// interface; wide strings appear only at system calls. Conversions never fail: invalid input
// becomes U+FFFD (or is dropped by the system converter on Windows), empty in gives empty out.

#include <string>
#include <string_view>

namespace kdsdk {

std::wstring utf8_to_wstring(std::string_view utf8);
std::string wstring_to_utf8(std::wstring_view wide);
// Text in the system's ANSI code page (the host reports effect names in it) to UTF-8.
// POSIX has no ANSI code page: the bytes are taken as Latin-1 there.
std::string ansi_to_utf8(std::string_view ansi);

// printf-style formatting for short texts; the result is cut at 511 bytes (never splitting a
// UTF-8 sequence) instead of failing.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// ASCII-only case folding and trimming: bytes of multi-byte UTF-8 sequences pass unchanged
// whatever the process locale is.
std::string to_lower(std::string_view text);
std::string trim_left(std::string_view text);
std::string trim(std::string_view text);

}  // namespace kdsdk
