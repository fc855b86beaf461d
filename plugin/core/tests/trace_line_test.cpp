// The plug-in's trace form: printable ASCII whatever the text, restored exactly by the host.

#include <gtest/gtest.h>

#include "plugin/core/trace_line.h"
#include "tools/aesim/text.h"

namespace {

// Each row pairs a text with its exact line. Where a sequence is malformed or cut short, every one
// of its bytes gets an escape of its own: E6 97 at the end gives \x{e6}\x{97}.
TEST(TraceLine, WritesPrintableAsciiOnly) {
    const struct {
        // A std::string, since one text has a NUL in the middle; its length of 9 counts the four
        // letters before it, the NUL and the four after.
        std::string text;
        const char* line;
    } cases[] = {
        {"set-up done", "set-up done"},
        {"Caf\xc3\xa9", "Caf\\u{e9}"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\\u{65e5}\\u{672c}\\u{8a9e}"},
        {"\xf0\x9f\x98\x80", "\\u{1f600}"},
        {"C:\\Presets", "C:\\\\Presets"},
        {"a\tb\nc", "a\\u{9}b\\u{a}c"},
        {"raw \xe9 byte", "raw \\x{e9} byte"},  // cp1252 text is not UTF-8
        {"\xc0\xaf overlong", "\\x{c0}\\x{af} overlong"},
        {"\xed\xa0\x80 surrogate", "\\x{ed}\\x{a0}\\x{80} surrogate"},
        {"cut \xe6\x97", "cut \\x{e6}\\x{97}"},
        {std::string("zero\0byte", 9), "zero\\u{0}byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(quorix::trace_line_text(c.text), c.line) << c.line;
}

TEST(TraceLine, TheHostRestoresEveryPrintableText) {
    const std::string french =
        "Caf\xc3\xa9 \xe2\x80\x94 \"Fondu encha\xc3\xae"
        "n\xc3\xa9\"";
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab";
    // Two of the texts already look like escapes. They come back unchanged only because every
    // backslash is doubled on the way out.
    for (const std::string& text :
         {french, japanese, std::string("C:\\Users\\\\u{e9}"), std::string("\xf0\x9f\x98\x80 \\x{41}")})
        EXPECT_EQ(aesim::decode_trace_line(quorix::trace_line_text(text)), text) << text;
}

}  // namespace
