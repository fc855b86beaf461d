#pragma once
// What "requeststatus" answers the panel script: script text that sets the palette-shortcut
// choice and the six button pictures as string literals. Portable: the pictures come in
// already re-encoded.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kdsdk/file_path.h"
#include "plugin/host/es_extension.h"

namespace quorix {

// The shortcut choice of a settings file: the first four bytes of its first record of tag 2.
// A missing or damaged file, no such record, or one shorter than four bytes gives 0.
int read_shortcut_choice(const kdsdk::file_path& settings_file);
// The same for the settings file the plug-in itself would read: the user's, else the
// machine-wide one.
int current_shortcut_choice();

// "var shortcutValue = N;" then one line "var buttonIHex = \"\x..\";" per picture, every byte
// as a backslash, "x" and two lower-case hex digits; each line ends in a line feed.
std::string status_text(int shortcut_choice, std::span<const std::vector<std::uint8_t>> pictures);

// The choice a "shortcut" command's second argument sets: a double truncated toward zero
// (NaN 0, beyond int's range INT_MIN or INT_MAX), an integer as it is, any other type 0.
int shortcut_argument(const ES_TaggedData& value);

}  // namespace quorix
