#include "plugin/core/panel/status_text.h"

#include <climits>
#include <cmath>

#include "kdsdk/chunk_file.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/palette/settings_folders.h"

namespace quorix {

int read_shortcut_choice(const kdsdk::file_path& settings_file) {
    if (settings_file.empty()) return 0;
    // Record by record: the reader stops at a record that runs past the file's end, so a
    // damaged file is never read beyond what it holds.
    kdsdk::chunk_file file(settings_file, kdsdk::chunk_file::read_mode);
    while (const std::uint32_t tag = file.read_next()) {
        if (tag != tag_shortcut) continue;
        if (file.length() < 4) return 0;
        const std::uint8_t* d = file.data();
        return static_cast<int>(static_cast<std::uint32_t>(d[0]) | static_cast<std::uint32_t>(d[1]) << 8 |
                                static_cast<std::uint32_t>(d[2]) << 16 | static_cast<std::uint32_t>(d[3]) << 24);
    }
    return 0;
}

int current_shortcut_choice() {
    return read_shortcut_choice(choose_settings_file(user_settings_folder(), common_settings_folder()).path);
}

std::string status_text(int shortcut_choice, std::span<const std::vector<std::uint8_t>> pictures) {
    static const char digits[] = "0123456789abcdef";
    std::size_t size = 40;
    for (const auto& p : pictures) size += 24 + 4 * p.size();
    std::string text;
    text.reserve(size);
    text += "var shortcutValue = " + std::to_string(shortcut_choice) + ";\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        text += "var button" + std::to_string(i) + "Hex = \"";
        for (const std::uint8_t b : pictures[i]) {
            text += "\\x";
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        text += "\";\n";
    }
    return text;
}

int shortcut_argument(const ES_TaggedData& value) {
    switch (value.type) {
    case ES_TYPE_INTEGER: return value.data.integer;
    case ES_TYPE_DOUBLE: {
        // A double outside int's range (or NaN) has no int value: converting it would be
        // undefined, so it is settled here.
        const double d = value.data.number;
        if (std::isnan(d)) return 0;
        if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
        if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
        return static_cast<int>(d);
    }
    default: return 0;
    }
}

}  // namespace quorix
