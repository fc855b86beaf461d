/*
 * Converts text between UTF-8, UTF-16 and the system's ANSI code page, and undoes the escapes of a
 * trace line. UTF-16 is the hub: the two system code page functions go through a wide string,
 * because the Windows calls convert only between UTF-16 and one code page. Each conversion calls
 * Windows twice, first without a buffer to learn the length, then to fill a string of that length.
 * If no length comes back, the result is an empty string.
 */
#include "tools/aesim/text.h"

#include <windows.h>

#include <charconv>

namespace aesim {

namespace {

// The explicit length means text needs no terminating zero and n counts none. Empty text returns
// early because Windows treats a zero length as an error.
std::wstring widen(UINT code_page, std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The caller must have ruled out surrogates and values above 0x10FFFF. For example, 0x20AC takes
// the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring to_wide(std::string_view utf8) { return widen(CP_UTF8, utf8); }

unsigned system_code_page() { return GetACP(); }

std::string to_system_code_page(std::string_view utf8, bool& lossy) {
    lossy = false;
    const std::wstring wide = to_wide(utf8);
    if (wide.empty()) return {};
    BOOL replaced = FALSE;
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, &replaced);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), n, nullptr, &replaced);
    lossy = replaced != FALSE;
    return out;
}

std::string from_system_code_page(std::string_view text) { return to_utf8(widen(CP_ACP, text)); }

std::string decode_trace_line(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i++];
            continue;
        }
        if (line[i + 1] == '\\') {
            out += '\\';
            i += 2;
            continue;
        }
        // \u{1 to 6 hex digits}
        const std::size_t close = line.find('}', i);
        if (line[i + 1] == 'u' && i + 2 < line.size() && line[i + 2] == '{' && close != std::string_view::npos &&
            close > i + 3 && close <= i + 9) {
            unsigned cp = 0;
            const char* first = line.data() + i + 3;
            const char* last = line.data() + close;
            auto [p, ec] = std::from_chars(first, last, cp, 16);
            const bool printable = cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
            // p == last rejects a partly parsed number such as 4g.
            if (ec == std::errc() && p == last && printable && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                append_utf8(out, static_cast<char32_t>(cp));
                i = close + 1;
                continue;
            }
        }
        // A rejected escape loses nothing: its backslash is copied here and the rest follows as
        // plain characters.
        out += line[i++];
    }
    return out;
}

}  // namespace aesim
