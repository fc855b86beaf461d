/*
 * Cuts a display name down to its label by stepping over whole UTF-8 sequences, copying the prefix
 * they cover and upper-casing an ASCII first letter.
 */
#include "plugin/palette/shortcut_label.h"

namespace quorix {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the text's start; 1 for anything else.
std::size_t sequence_length(std::string_view s) {
    // The text must not be empty; the loop in shortcut_label ensures this by testing end against
    // the size first.
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (!is_continuation(static_cast<unsigned char>(s[i]))) return 1;
    }
    // Overlong forms and surrogates are no characters either.
    const unsigned char second = n > 1 ? static_cast<unsigned char>(s[1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 1;
    return n;
}

}  // namespace

std::string shortcut_label(std::string_view name) {
    std::size_t end = 0;
    // Counts characters while end counts bytes: a two-byte letter followed by two ASCII ones gives
    // 2 + 1 + 1 = 4 bytes. A shorter name is taken whole.
    for (std::size_t taken = 0; taken < shortcut_label_length && end < name.size(); ++taken)
        end += sequence_length(name.substr(end));
    std::string label(name.substr(0, end));
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
}

}  // namespace quorix
