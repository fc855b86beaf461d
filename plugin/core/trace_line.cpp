/*
 * Rewrites a text as printable ASCII in one pass from left to right. trace_line_text deals with
 * bytes below 0x80 itself and asks utf8_sequence about the rest. The length it gets back says how
 * far to step, and 0 means that the one byte at hand is written raw. Each turn moves on by at
 * least one byte, so malformed input cannot stall the loop.
 */
#include "plugin/core/trace_line.h"

#include <cstdint>
#include <cstdio>

namespace quorix {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    // C0 and C1 are left out because they could only begin overlong forms, and leads above F4
    // because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E6 97 A5 starts at 6, becomes 0x197, then 0x65E5.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The lead byte alone does not settle this: E0 80 80 decodes to 0, below the 0x800 that three
    // bytes need, and ED A0 80 to the surrogate D800.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code_point = value;
    return length;
}

}  // namespace

std::string trace_line_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char escape[16];
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (char32_t cp = 0; std::size_t n = c < 0x80 ? 1 : utf8_sequence(utf8, i, cp)) {
            // Control characters and 0x7F skip the decoder, so cp is still 0 here and takes the
            // byte's own value.
            if (c < 0x80) cp = c;
            std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(cp));
            out += escape;
            i += n;
        } else {
            std::snprintf(escape, sizeof escape, "\\x{%02x}", static_cast<unsigned>(c));
            out += escape;
            ++i;
        }
    }
    return out;
}

}  // namespace quorix
