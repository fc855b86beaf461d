#pragma once
// A small UTF-8 <-> UTF-32 converter for platforms whose wide strings hold code points.
// It never fails: every ill-formed sequence (truncated, overlong, surrogate, beyond U+10FFFF,
// stray continuation byte) becomes U+FFFD, and so does every invalid code point on the way
// back. Built on every platform so both flavours test it.

#include <string>
#include <string_view>

namespace kdsdk::detail {

inline constexpr char32_t replacement_character = 0xFFFD;

std::u32string utf8_to_utf32(std::string_view utf8);
std::string utf32_to_utf8(std::u32string_view utf32);
// Appends one code point; invalid ones are written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace kdsdk::detail
