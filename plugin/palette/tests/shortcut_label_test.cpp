// The one rule for shortcut labels: three characters, never part of one, the first upper-cased
// only when it is an ASCII letter.

#include <gtest/gtest.h>

#include <string>

#include "plugin/palette/shortcut_label.h"

namespace {

TEST(ShortcutLabel, ThreeCharactersWithAnUpperCaseAsciiFirst) {
    struct row {
        const char* name;
        const char* label;
    };
    const row rows[] = {
        {"blur", "Blu"},
        {"Ab", "Ab"},
        {"a", "A"},
        {"", ""},
        {"Gaussian Blur", "Gau"},
        {"3D Glasses", "3D "},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // été: é is left as it is
        {"\xC3\xA9t\xC3\xA9 chaud", "\xC3\xA9t\xC3\xA9"},  // five bytes, three characters
        {"\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97", "\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97"},  // ぼかし
        {"\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97\xE3\x81\x82", "\xE3\x81\xBC\xE3\x81\x8B\xE3\x81\x97"},
        {"\xF0\x9F\x98\x80glow", "\xF0\x9F\x98\x80gl"},  // a four-byte character counts once
        {"zoom\xC3\xA9", "Zoo"},
    };
    for (const row& r : rows) EXPECT_EQ(quorix::shortcut_label(r.name), r.label) << r.name;
}

TEST(ShortcutLabel, BrokenBytesCountOneEachAndAreNeverUpperCased) {
    struct row {
        std::string name;
        std::string label;
    };
    const row rows[] = {
        {"\xFF"
         "abc",
         "\xFF"
         "ab"},  // no lead byte at all
        {"\xC3"
         "abc",
         "\xC3"
         "ab"},                                // a lead byte without its continuation
        {"\x80\x80\x80\x80", "\x80\x80\x80"},  // stray continuations
        {"\xE3\x81", "\xE3\x81"},              // a sequence cut short by the end
        {"\xC0\xAF"
         "x",
         "\xC0\xAF"
         "x"},                                                       // an overlong form: two bytes, two characters
        {"\xED\xA0\x80", "\xED\xA0\x80"},                            // a surrogate: three bytes, three characters
        {std::string("\xE9t\xE9", 3), std::string("\xE9t\xE9", 3)},  // Latin-1, not UTF-8
    };
    for (const row& r : rows) EXPECT_EQ(quorix::shortcut_label(r.name), r.label);
}

}  // namespace
