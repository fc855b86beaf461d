// What the row menus of the preferences lists offer for an entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kdsdk/ui/tests/ui_fixture.h"
#include "plugin/preferences/row_menus.h"

namespace quorix {
namespace {

// Checks the row menus at two levels. The table test builds an item list per kind of entry and
// flattens it to one line, so ids, order, texts and the disabled mark are compared in a single
// string. The fixture test then pours one such list into a popup menu and reads back what the
// headless menu received. In the flattened form a disabled item 1 reads "1 Glow (off)" and a
// separator with id 2 reads "2 ---".
std::string texts(const std::vector<PrefsMenuItem>& items) {
    std::string s;
    for (const PrefsMenuItem& i : items) {
        if (!s.empty()) s += " | ";
        s += std::to_string(i.id) + (i.separator ? " ---" : " " + i.text) + (i.enabled ? "" : " (off)");
    }
    return s;
}

// An alias is a key that differs from the effect's lower-case name: "glow" on Glow gets item 5,
// while "shine" gets 6 and 4 instead. The third field, the override, adds item 7 on its own.
TEST(PreferencesRowMenus, EachListOffersWhatTheEntryCallsFor) {
    EffectEntry glow{11, "Glow", "glow", "Stylize", false};
    EffectEntry grid{-2, "Grid", "grid", "Animation Preset", true};
    struct Case {
        const char* what;
        std::vector<PrefsMenuItem> items;
        const char* want;
    } cases[] = {
        {"favourite", favourite_menu_items({"glow", &glow, nullptr}),
         "1 Glow (off) | 2 --- | 3 Remove Favorite | 5 Add Alias"},
        {"favourite with an alias", favourite_menu_items({"shine", &glow, nullptr}),
         "1 Glow (off) | 2 --- | 3 Remove Favorite | 6 Edit Alias | 4 Clear Alias"},
        {"favourite with an override", favourite_menu_items({"glow", &glow, &grid}),
         "1 Glow (off) | 2 --- | 3 Remove Favorite | 5 Add Alias | 7 Clear Override"},
        {"favourite with both", favourite_menu_items({"shine", &glow, &grid}),
         "1 Glow (off) | 2 --- | 3 Remove Favorite | 6 Edit Alias | 4 Clear Alias | 7 Clear Override"},
        {"blacklisted", blacklist_menu_items({"glow", &glow, nullptr}), "1 Glow (off) | 2 --- | 3 Remove"},
        {"filled slot", shortcut_menu_items({"Glo", &glow, nullptr}), "1 Glow (off) | 2 --- | 3 Edit Label | 4 Clear"},
        {"empty slot", shortcut_menu_items({}), "3 New Shortcut | 4 Clear"},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(c.items), c.want) << c.what;
}

class PreferencesRowMenuNative : public kdsdk::ui::testing::ui_test {};

TEST_F(PreferencesRowMenuNative, TheNativeMenuCarriesTheItemsWithTheNameGreyed) {
    EffectEntry glow{11, "Glow", "glow", "Stylize", false};
    auto menu = kdsdk::ui::popup_menu::create();
    fill_prefs_menu(*menu, blacklist_menu_items({"glow", &glow, nullptr}));
    auto& native = static_cast<kdsdk::ui::headless::headless_menu&>(menu->native());
    // Stops the test here on a wrong count, since the checks below index the items directly.
    ASSERT_EQ(native.items.size(), 3u);
    EXPECT_EQ(native.items[0].text, "Glow");
    EXPECT_FALSE(native.items[0].enabled);
    EXPECT_TRUE(native.items[1].separator);
    EXPECT_EQ(native.items[1].id, 2);
    EXPECT_EQ(native.items[2].text, "Remove");
    EXPECT_TRUE(native.items[2].enabled);
}

}  // namespace
}  // namespace quorix
