#include "kdsdk/text.h"

#include <cstdarg>
#include <cstdio>

#include "kdsdk/detail/utf8_codec.h"

namespace kdsdk {

namespace {

// The C locale's white space, tested on the byte value so that neither a signed char nor
// the process locale can make a UTF-8 byte count as blank.
bool is_blank(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r': return true;
    default: return false;
    }
}

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    // The decoder hands out only valid code points (or U+FFFD), so no surrogate comes through.
    for (char32_t c : detail::utf8_to_utf32(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        char32_t c = u;
        if (is_high_surrogate(u) && i + 1 < utf16.size() && is_low_surrogate(utf16[i + 1])) {
            c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
            c = detail::replacement_character;
        }
        detail::append_utf8(out, c);
    }
    return out;
}

std::string format(const char* fmt, ...) {
    constexpr std::size_t buffer_size = 512;
    if (fmt == nullptr) return {};
    char buffer[buffer_size] = {};
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(buffer, buffer_size, fmt, args);
    va_end(args);
    if (written < 0) return {};  // an encoding error: nothing trustworthy was written

    std::size_t length = static_cast<std::size_t>(written);
    if (length >= buffer_size) {
        // Cut, but never through a UTF-8 sequence: drop trailing continuation bytes and the
        // lead byte they belong to when the sequence no longer fits whole.
        length = buffer_size - 1;
        std::size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80) --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(buffer[start - 1]);
            const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (lead >= 0xC0 && length - (start - 1) < needed) length = start - 1;
        }
    }
    return std::string(buffer, length);
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 'A' && b <= 'Z') c = static_cast<char>(b - 'A' + 'a');
    }
    return out;
}

std::string trim_left(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    return std::string(text.substr(i));
}

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && is_blank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace kdsdk
