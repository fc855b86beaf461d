// The preset script and the Effect menu's item texts. What the scripts do when run is checked
// under node (preset_script_check.js); here is their exact form.

#include <gtest/gtest.h>

#include "plugin/core/apply_text.h"

namespace {

TEST(PresetScript, PathBecomesOneFileArgumentWithForwardSlashes) {
    EXPECT_EQ(quorix::preset_script("C:\\Presets\\My Fade.ffx"),
              "app.project.activeItem.applyPreset(new File(\"C:/Presets/My Fade.ffx\"));");
    // Characters outside ASCII stay as they are: the host reads the script as UTF-8.
    EXPECT_EQ(quorix::preset_script("D:/Caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.ffx"),
              "app.project.activeItem.applyPreset(new File(\"D:/Caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.ffx\"));");
}

TEST(PresetScript, EverythingThatCouldEndTheLiteralIsEscaped) {
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         R"("a\u2028b\u2029c")"},
        {std::string("a\0b\x1f\x7f", 5), R"("a\u0000b\u001F\u007F")"},
        // Neighbours of the two line separators are ordinary characters.
        {"\xe2\x80\xa7\xe2\x80\xaa\xe2\x82\xac", "\"\xe2\x80\xa7\xe2\x80\xaa\xe2\x82\xac\""},
        // A cut-off sequence at the end is kept byte for byte.
        {"a\xe2\x80", "\"a\xe2\x80\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quorix::script_string_literal(c.text), c.literal) << c.text;
}

TEST(MenuText, AmpersandsAreDoubled) {
    EXPECT_EQ(quorix::escape_menu_text(L"Blur & Sharpen"), L"Blur && Sharpen");
    EXPECT_EQ(quorix::escape_menu_text(L"&&&"), L"&&&&&&");
    EXPECT_EQ(quorix::escape_menu_text(L"Glow"), L"Glow");
    EXPECT_EQ(quorix::escape_menu_text(L""), L"");
}

}  // namespace
