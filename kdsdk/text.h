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

// UTF-16 on every platform, whatever the width of wchar_t there: for text that is counted or
// ordered by UTF-16 code units (package folder order, the editor's caret and clipboard).
// Ill-formed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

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
