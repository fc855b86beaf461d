#pragma once
// Text conversions for the simulated host (which stands apart from the SDK it tests).

#include <string>
#include <string_view>

namespace aesim {

std::string to_utf8(std::wstring_view wide);
std::wstring to_wide(std::string_view utf8);

// The system's ANSI code page, in which the host hands out the names of its char-buffer calls.
unsigned system_code_page();
// UTF-8 text in the system code page. lossy is set when a character has no place in that
// page and was replaced, as the system replaces it.
std::string to_system_code_page(std::string_view utf8, bool& lossy);
// Text in the system code page as UTF-8.
std::string from_system_code_page(std::string_view text);

// Restores a diagnostics line written in the plug-in's trace form: \\ is a backslash and
// \u{hex} a printable character; everything else (control characters, \x{hex} for a byte that
// was not UTF-8) stays as written, so a transcript line stays one line.
std::string decode_trace_line(std::string_view line);

}  // namespace aesim
