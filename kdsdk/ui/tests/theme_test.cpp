/*
 * Checks how theme finds a style value and when it announces a change. A lookup tries the theme's
 * own styles, then the shared plugin_map, then default_map, after following at most one link from
 * the key asked for. Changes are fired as theme_changed on the owner, and the fixture collects the
 * key texts from those events. The DefaultStyles tests check the built-in table itself, by entry
 * sizes and by sample values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/theme.h"

namespace kdsdk::ui {
namespace {

struct owner_object : event_object {};

class ThemeTest : public ::testing::Test {
protected:
    // plugin_map is shared by all themes and some tests write to it, so the fixture keeps a copy
    // and the destructor puts it back.
    ThemeTest() : saved_(theme::plugin_map) {
        // The owner is both source and listener, so the registration ends with it and cannot
        // outlast the captured fixture.
        event_manager::instance()->add_event(&owner, &owner, event_type::theme_changed, [this](const event_info& e) {
            // The parameter carries the address of the key's text as an integer. It is copied into
            // a string at once, so the log does not depend on how long that text lives.
            keys.push_back(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.parameter)));
        });
    }
    ~ThemeTest() override { theme::plugin_map = saved_; }

    style_map saved_;
    owner_object owner;
    std::vector<std::string> keys;
};

TEST_F(ThemeTest, OwnStylesBeatThePluginTableWhichBeatsTheDefaults) {
    theme t(&owner);
    EXPECT_EQ(t.get_style<vec4>("default_back_color"), vec4(1, 0, 1, 1));
    theme::plugin_map["default_back_color"] = theme::write(vec4(0, 1, 0, 1));
    EXPECT_EQ(t.get_style<vec4>("default_back_color"), vec4(0, 1, 0, 1));
    t.set_style("default_back_color", vec4(0, 0, 1, 1));
    EXPECT_EQ(t.get_style<vec4>("default_back_color"), vec4(0, 0, 1, 1));
}

TEST_F(ThemeTest, ALinkResolvesOneStepAndHidesTheLinkedKeysOwnValue) {
    theme t(&owner);
    t.set_style("my_colour", vec4(0.5f, 0.5f, 0.5f, 1));
    // From here my_colour reads as button_color_normal, and its own grey is no longer seen. The
    // target goes through the usual order: first its default, then the plugin entry, then the
    // theme's own value.
    t.link("my_colour", "button_color_normal");
    EXPECT_EQ(t.get_style<vec4>("my_colour"), vec4(0.173f, 0.176f, 0.192f, 1));
    theme::plugin_map["button_color_normal"] = theme::write(vec4(1, 1, 0, 1));
    EXPECT_EQ(t.get_style<vec4>("my_colour"), vec4(1, 1, 0, 1));
    t.set_style("button_color_normal", vec4(0, 1, 1, 1));
    EXPECT_EQ(t.get_style<vec4>("my_colour"), vec4(0, 1, 1, 1));
    // One step only: the target is not looked up in links again.
    t.link("button_color_normal", "button_color_hover");
    EXPECT_EQ(t.get_style<vec4>("my_colour"), vec4(0, 1, 1, 1));
}

TEST_F(ThemeTest, ChangesFireThemeChangedWithTheKeyText) {
    theme t(&owner);
    t.set_style("checkbox_font_size", 12.0f);
    t.set_style("checkbox_font_size", 12.0f);  // fires again, unchanged or not
    t.link("a_key", "b_key");
    t.link("a_key", std::string("b_key"));  // the same target, compared by text: no event
    t.link("a_key", "c_key");
    // Two from set_style, one from the first link and one from the change to c_key. Linking to the
    // same target again adds nothing.
    EXPECT_EQ(keys, (std::vector<std::string>{"checkbox_font_size", "checkbox_font_size", "a_key", "a_key"}));
}

TEST_F(ThemeTest, ValuesReadByTheirAccessorAndMissingBytesReadAsZero) {
    theme t(&owner);
    t.set_style("k", vec4(1, 1, 1, 1));
    // Replaces the colour stored under the same key. A colour is held apart from the bytes, so
    // reading this entry as vec4 gives zeros and not the old value.
    t.set_style("k", 5);
    EXPECT_EQ(t.get_style<vec4>("k"), vec4(0, 0, 0, 0));
    EXPECT_EQ(t.get_style<int>("k"), 5);
    t.set_style("name", "tahoma");
    t.set_style("margins", _vec2<int>{3, 4});
    t.set_style("flag", true);
    EXPECT_EQ(t.get_style<std::string>("name"), "tahoma");
    EXPECT_EQ(t.get_style<_vec2<int>>("margins"), (_vec2<int>{3, 4}));
    EXPECT_TRUE(t.get_style<bool>("flag"));
    // A bool holds one byte: read as an int the missing bytes are zero.
    EXPECT_EQ(t.get_style<int>("flag"), 1);

    // A misspelt key is in none of the three places.
    EXPECT_EQ(t.get_style<int>("buton_font_size"), 0);
    // A missing key is not reported as an error; each type just reads as zero or empty, so a typo
    // shows up only in the look.
    EXPECT_EQ(t.get_style<float>("buton_font_size"), 0.0f);
    EXPECT_EQ(t.get_style<std::string>("buton_font_name"), "");
    EXPECT_FALSE(t.get_style<bool>("buton_flag"));
    EXPECT_EQ(t.get_style<vec4>("buton_color"), vec4(0, 0, 0, 0));
    EXPECT_EQ(t.get_style<_vec2<int>>("buton_margins"), (_vec2<int>{0, 0}));
    EXPECT_TRUE(t.get_style<image_stream>("buton_image").empty());
}

TEST_F(ThemeTest, CopyingTakesStylesAndLinksButNotTheOwner) {
    theme from(nullptr), to(&owner);
    from.set_style("x", 3);
    from.link("y", "x");
    to = from;
    // Assignment fires nothing, although the target has an owner that listens.
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(to.get_style<int>("y"), 3);
    EXPECT_EQ(to.owner(), &owner);
    // Shows that the owner is still connected after the copy: this change, unlike the copied ones,
    // reaches it.
    to.set_style("z", 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"z"}));
}

TEST(DefaultStyles, TheTableHoldsAll279EntriesByType) {
    // Colours keep no bytes; the other types are told apart by their byte count (every text
    // of the table is "tahoma").
    std::map<std::size_t, int> by_size;
    for (const auto& [key, value] : theme::default_map) ++by_size[value.bytes.size()];
    EXPECT_EQ(theme::default_map.size(), 279u);
    // The six groups add up to the total: 147 + 78 + 22 + 18 + 8 + 6 = 279. The 6-byte group is
    // the texts, "tahoma" without a terminator; 8 bytes is a pair of ints and 1 byte a bool.
    EXPECT_EQ(by_size[0], 147);
    EXPECT_EQ(by_size[4], 78);
    EXPECT_EQ(by_size[sizeof(image_stream)], 22);
    EXPECT_EQ(by_size[6], 18);
    EXPECT_EQ(by_size[8], 8);
    EXPECT_EQ(by_size[1], 6);
}

TEST(DefaultStyles, ReadValues) {
    // Nothing is set here, so reads fall through to the defaults. An entry left in plugin_map by
    // another test would be seen first.
    theme t;
    EXPECT_EQ(t.get_style<std::string>("button_font_name"), "tahoma");
    EXPECT_EQ(t.get_style<float>("button_font_size"), 11.0f);
    EXPECT_EQ(t.get_style<font_weight>("button_font_weight"), font_weight_bold);
    EXPECT_EQ(t.get_style<vec4>("default_back_color"), vec4(1, 0, 1, 1));
    EXPECT_EQ(t.get_style<float>("default_border_width"), 1.0f);
    // Values are not converted between types. The width is stored as a float, and the bits of 1.0f
    // read as an int give 1065353216.
    EXPECT_NE(t.get_style<int>("default_border_width"), 1);
    EXPECT_EQ(t.get_style<int>("scroll_min_size"), 50);
    // The reverse case: the bits of the int 50 make a float close to zero.
    EXPECT_NE(t.get_style<float>("scroll_min_size"), 50.0f);
    EXPECT_EQ(t.get_style<int>("splitpanel_split_thickness"), 10);
    EXPECT_EQ(t.get_style<float>("input_font_size"), 12.0f);
    EXPECT_EQ(t.get_style<_vec2<int>>("message_popup_window_margins"), (_vec2<int>{20, 20}));
    EXPECT_EQ(t.get_style<_vec2<int>>("input_inside_margins"), (_vec2<int>{3, 3}));
    EXPECT_TRUE(t.get_style<bool>("dropdown_gradient_text"));
    EXPECT_FALSE(t.get_style<bool>("button_back_image_strech"));
    EXPECT_EQ(t.get_style<text_align>("message_popup_text_align"), text_align_center);
    EXPECT_EQ(t.get_style<vec4>("splitpanel_mark_color"), vec4(1, 1, 1, 0.5f));
    const image_stream none = t.get_style<image_stream>("button_back_image");
    EXPECT_TRUE(none.empty());
    // An image without data still has one frame and scale 1, not zeros.
    EXPECT_EQ(none.frame_count, 1);
    EXPECT_EQ(none.scale, 1.0f);
}

}  // namespace
}  // namespace kdsdk::ui
