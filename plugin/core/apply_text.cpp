/*
 * Builds the script and menu texts given to the host. The functions keep no state, and
 * preset_script relies on script_string_literal for its quoting.
 */
#include "plugin/core/apply_text.h"

#include <cstdio>

namespace quorix {

std::string script_string_literal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters below.
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
        if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // With the loop's own step this passes all three bytes.
            i += 2;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
            continue;
        }
        out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

std::string preset_script(std::string_view path) {
    std::string forward(path);
    for (char& c : forward) {
        // C:\fx\a.ffx becomes C:/fx/a.ffx, leaving no backslash to escape.
        if (c == '\\') c = '/';
    }
    return "app.project.activeItem.applyPreset(new File(" + script_string_literal(forward) + "));";
}

std::wstring escape_menu_text(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += c;
        // Each ampersand is doubled separately, so "&&" becomes "&&&&".
        if (c == L'&') out += L'&';
    }
    return out;
}

}  // namespace quorix
