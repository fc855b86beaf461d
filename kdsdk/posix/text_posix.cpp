#include "kdsdk/text.h"

#include "kdsdk/detail/utf8_codec.h"

// wchar_t holds UTF-32 code points here; nothing below may assume UTF-16.
static_assert(sizeof(wchar_t) == 4, "the POSIX bodies expect 32-bit wide characters");

namespace kdsdk {

std::wstring utf8_to_wstring(std::string_view utf8) {
    const std::u32string wide = detail::utf8_to_utf32(utf8);
    return std::wstring(wide.begin(), wide.end());
}

std::string wstring_to_utf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    // A negative wchar_t converts to a huge code point, which the encoder replaces.
    for (wchar_t c : wide) detail::append_utf8(out, static_cast<char32_t>(c));
    return out;
}

std::string ansi_to_utf8(std::string_view ansi) {
    // No ANSI code page here: Latin-1, whose bytes are the first 256 code points.
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) detail::append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace kdsdk
