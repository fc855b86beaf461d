#pragma once
// The short label of an effect shortcut, made from the effect's display name: its first three
// characters (code points, never part of one), the first upper-cased when it is an ASCII
// letter. Every label the plug-in makes comes from here.

#include <string>
#include <string_view>

namespace quorix {

inline constexpr std::size_t shortcut_label_length = 3;

// A byte that does not begin a well-formed UTF-8 sequence counts as one character of its own.
std::string shortcut_label(std::string_view display_name);

}  // namespace quorix
