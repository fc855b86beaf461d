/*
 * Converts text between UTF-8, the system's ANSI code page and UTF-16, with ANSI reaching UTF-8 by
 * way of UTF-16. Each conversion calls the system twice, first for the length and then to fill a
 * buffer of that size. Empty, oversized and failing input all give an empty string.
 */
#include "kdsdk/text.h"

#include <climits>

#include <windows.h>

namespace kdsdk {

namespace {

// Without MB_ERR_INVALID_CHARS the system replaces ill-formed input with U+FFFD.
std::wstring to_wide(UINT code_page, std::string_view text) {
    // The system call takes its length as an int and treats a length of zero as an error.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    const int written = MultiByteToWideChar(code_page, 0, text.data(), length, out.data(), needed);
    if (written <= 0) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::wstring utf8_to_wstring(std::string_view utf8) { return to_wide(CP_UTF8, utf8); }

std::string wstring_to_utf8(std::wstring_view wide) {
    // Exactly the view: no terminating zero is assumed behind it.
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(wide.size());
    // Counts bytes without a terminating zero, since the length is explicit: the single unit
    // U+20AC needs 3.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), needed, nullptr, nullptr);
    if (written <= 0) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// CP_ACP follows the machine's settings, so the same bytes may read differently elsewhere.
std::string ansi_to_utf8(std::string_view ansi) { return wstring_to_utf8(to_wide(CP_ACP, ansi)); }

}  // namespace kdsdk
