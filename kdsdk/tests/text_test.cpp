#include "kdsdk/text.h"

#include <gtest/gtest.h>

#include <string>

#include "kdsdk/detail/utf8_codec.h"

namespace {

TEST(TextConversion, RoundTripsEveryPlane) {
    // ASCII, Latin, CJK and a character beyond the BMP (a surrogate pair on Windows).
    for (const std::string text : {"Blur & Sharpen", "Caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xAC x"}) {
        EXPECT_EQ(kdsdk::wstring_to_utf8(kdsdk::utf8_to_wstring(text)), text);
    }
    EXPECT_EQ(kdsdk::utf8_to_wstring("Caf\xC3\xA9"), std::wstring(L"Caf\u00E9"));
}

TEST(TextConversion, EmptyInGivesEmptyOut) {
    EXPECT_TRUE(kdsdk::utf8_to_wstring(std::string_view()).empty());
    EXPECT_TRUE(kdsdk::wstring_to_utf8(std::wstring_view()).empty());
    EXPECT_TRUE(kdsdk::ansi_to_utf8(std::string_view()).empty());
}

TEST(TextConversion, ConvertsExactlyTheViewNotPastIt) {
    const std::wstring whole = L"abcdef";
    EXPECT_EQ(kdsdk::wstring_to_utf8(std::wstring_view(whole.data(), 3)), "abc");
    const std::string narrow = "abcdef";
    EXPECT_EQ(kdsdk::utf8_to_wstring(std::string_view(narrow.data(), 3)), L"abc");
    // Zeros inside the view are text like any other.
    EXPECT_EQ(kdsdk::utf8_to_wstring(std::string_view("a\0b", 3)).size(), 3u);
}

TEST(TextConversion, InvalidUtf8BecomesReplacementCharacter) {
    const std::wstring converted = kdsdk::utf8_to_wstring(
        "a\xFF"
        "b");
    EXPECT_EQ(converted, std::wstring(L"a\uFFFDb"));
}

TEST(TextConversion, Utf16IsTheSameOnEveryPlatform) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Blur", u"Blur"},
        {"Caf\xC3\xA9 \xE6\x97\xA5", u"Caf\u00E9 \u65E5"},
        {"\xF0\x9F\x8E\xAC x", {0xD83C, 0xDFAC, u' ', u'x'}},  // a pair, not one wide unit
        {"\xEF\xBF\xBF", {0xFFFF}},                            // the last unit before the pairs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kdsdk::utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(kdsdk::utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
    }
    // Ill-formed input on either side becomes U+FFFD, never a stray surrogate or a lost letter.
    EXPECT_EQ(kdsdk::utf8_to_utf16("a\xFF"
                                   "b\xED\xA0\x80"),
              (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(kdsdk::utf16_to_utf8(std::u16string{u'a', 0xD800, u'b', 0xDC00}),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(kdsdk::utf16_to_utf8(std::u16string{0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF");
}

TEST(TextConversion, AnsiTextBecomesUtf8) {
    EXPECT_EQ(kdsdk::ansi_to_utf8("Glow"), "Glow");
    // 0xE9 is e-acute in both Latin-1 and the Western ANSI code page that Wine defaults to.
    EXPECT_EQ(kdsdk::ansi_to_utf8("Caf\xE9"), "Caf\xC3\xA9");
}

struct codec_case {
    const char* name;
    std::string utf8;
    std::u32string expected;
};

TEST(Utf8Codec, IllFormedSequencesBecomeReplacementCharacters) {
    const codec_case cases[] = {
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"truncated at end", "a\xE6\x97", U"a\uFFFD"},
        {"truncated before ASCII", "\xE6\x97z", U"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", "\xF5", U"\uFFFD"},
        {"largest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"four bytes", "\xF0\x9F\x8E\xAC", U"\U0001F3AC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kdsdk::detail::utf8_to_utf32(c.utf8), c.expected) << c.name;
    }
}

TEST(Utf8Codec, InvalidCodePointsEncodeAsReplacementCharacter) {
    EXPECT_EQ(kdsdk::detail::utf32_to_utf8(U"a"), "a");
    const std::u32string bad = {0xD800, 0x110000, 0x20AC};
    EXPECT_EQ(kdsdk::detail::utf32_to_utf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC");
}

TEST(Format, FormatsShortText) {
    EXPECT_EQ(kdsdk::format("%s exception", "Quorix"), "Quorix exception");
    EXPECT_EQ(kdsdk::format("%d-%03d", 7, 5), "7-005");
}

TEST(Format, LongResultIsCutAt511BytesInsteadOfFailing) {
    const std::string long_text(2000, 'x');
    EXPECT_EQ(kdsdk::format("%s", long_text.c_str()), std::string(511, 'x'));
}

TEST(Format, CutNeverSplitsAUtf8Sequence) {
    // 510 ASCII bytes, then a three-byte character that would end at byte 513.
    const std::string text = std::string(510, 'a') + "\xE2\x82\xAC" + "tail";
    EXPECT_EQ(kdsdk::format("%s", text.c_str()), std::string(510, 'a'));
    // One byte less and the character fits exactly into the 511 bytes.
    const std::string fits = std::string(508, 'a') + "\xE2\x82\xAC" + "tail";
    EXPECT_EQ(kdsdk::format("%s", fits.c_str()), std::string(508, 'a') + "\xE2\x82\xAC");
}

TEST(CaseAndBlanks, ToLowerChangesOnlyAsciiLetters) {
    EXPECT_EQ(kdsdk::to_lower("Blur & Sharpen"), "blur & sharpen");
    // Bytes of multi-byte characters (e.g. 0xC3 0x89, E-acute) pass unchanged.
    EXPECT_EQ(kdsdk::to_lower("\xC3\x89TOILE Z"), "\xC3\x89toile z");
}

TEST(CaseAndBlanks, TrimDropsBlanksOnBothEndsOnly) {
    const struct {
        const char* in;
        const char* trimmed;
        const char* left;
    } cases[] = {
        {"  Glow \t", "Glow", "Glow \t"},
        {"\r\nLens Flare\n", "Lens Flare", "Lens Flare\n"},
        {"a  b", "a  b", "a  b"},
        {" \t ", "", ""},
        {"", "", ""},
        // U+00A0 (0xC2 0xA0) is no ASCII blank: its bytes must survive.
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kdsdk::trim(c.in), c.trimmed) << '"' << c.in << '"';
        EXPECT_EQ(kdsdk::trim_left(c.in), c.left) << '"' << c.in << '"';
    }
}

}  // namespace
