#pragma once
// The form of a diagnostics line on its way to a debugger or a listening host. Some systems
// convert the wide debug output to the ANSI code page before anyone sees it, which loses every
// character outside that page; a line of printable ASCII reads the same everywhere. Characters
// outside printable ASCII are written as \u{hex code point}, a backslash as \\, and a byte that
// is not part of well-formed UTF-8 as \x{hex byte}, so a reader can restore the text exactly.

#include <string>
#include <string_view>

namespace quorix {

std::string trace_line_text(std::string_view utf8);

}  // namespace quorix
