#pragma once
// The texts that applying a chosen entry hands to the host: the script that applies a preset
// file, and the item texts of the host's Effect menu.

#include <string>
#include <string_view>

namespace quorix {

// The one-line script that applies the preset file at path to the active item. Backslashes
// become forward slashes (the scripting engine's File takes either); the path then stands in
// a double-quoted string literal with every character that could end or bend the literal
// escaped, so whatever the path holds, File gets exactly that path and nothing else runs.
std::string preset_script(std::string_view path);

// text as a double-quoted script string literal: quote, backslash, line breaks (including
// U+2028 and U+2029, which end a line inside a literal in older engines) and every other
// control character escaped; everything else kept byte for byte.
std::string script_string_literal(std::string_view utf8);

// A menu item's text as the menu stores it: "&" marks the access key there, so a literal
// ampersand is written "&&" ("Blur & Sharpen" is the item "Blur && Sharpen").
std::wstring escape_menu_text(std::wstring_view text);

}  // namespace quorix
