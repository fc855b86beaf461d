// The row menu's items for each kind of row and slot filling, and what a chosen id asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kdsdk/ui/headless/headless.h"
#include "plugin/palette/row_menu.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::row_menu_choice;

// "id parent text", "id -" for a separator, with "(greyed)" after a greyed item.
std::vector<std::string> items_of(const std::vector<std::string>& labels, bool favourite) {
    // The headless platform has to be alive before this call, so each test that uses this helper
    // creates one first. The cast to the headless menu below relies on that too.
    auto menu = ui::popup_menu::create();
    quorix::fill_row_menu(*menu, "Gaussian Blur", favourite, labels);
    std::vector<std::string> out;
    for (const ui::headless::menu_item_record& r : static_cast<ui::headless::headless_menu&>(menu->native()).items) {
        std::string line = std::to_string(r.id);
        // A separator is told by its id alone, so its line stops before the parent and the text,
        // as in "2 -".
        if (r.separator) {
            out.push_back(line + " -");
            continue;
        }
        line += " " + std::to_string(r.parent_id) + " " + r.text;
        if (!r.enabled) line += " (greyed)";
        out.push_back(line);
    }
    return out;
}

// The ids are compared together with their order, so moving an item in the menu fails here even if
// its id stays. A favourite's row leaves out id 3, and the replace items are children of item 6.
TEST(RowMenu, ItemsFollowTheRowAndTheSlots) {
    ui::headless::platform host;
    // No label: Create only.
    EXPECT_EQ(items_of({}, false),
              (std::vector<std::string>{"1 -1 Gaussian Blur (greyed)", "2 -", "3 -1 Add to Favorites",
                                        "5 -1 Create Shortcut", "4 -1 Blacklist"}));
    // Slots 1 and 2 filled, 3 empty, 4 to 9 filled: two labels, both offered.
    EXPECT_EQ(items_of({"Gau", "Glo"}, true),
              (std::vector<std::string>{"1 -1 Gaussian Blur (greyed)", "2 -", "5 -1 Create Shortcut",
                                        "6 -1 Replace Shortcut", "61 6 1. Gau", "62 6 2. Glo", "4 -1 Blacklist"}));
    // Nine labels: nothing to create, nine to replace.
    const std::vector<std::string> nine = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    // With nine labels no slot is left to create, so id 5 is missing and the replace parent moves
    // up to index 3.
    const std::vector<std::string> full = items_of(nine, false);
    // Four items lead (title, separator, favourites, replace parent), nine replacements follow and
    // the blacklist closes. The ninth replacement is therefore at 4 + 8 = 12.
    ASSERT_EQ(full.size(), 4u + 9u + 1u);
    EXPECT_EQ(full[2], "3 -1 Add to Favorites");
    EXPECT_EQ(full[3], "6 -1 Replace Shortcut");
    EXPECT_EQ(full[12], "69 6 9. I");
    EXPECT_EQ(full[13], "4 -1 Blacklist");
}

TEST(RowMenu, ChosenIdsAskForTheirEdits) {
    struct row {
        int id;
        // The number of labels limits which replace ids count: 62 is valid with two labels, 63 is
        // not.
        std::size_t labels;
        row_menu_choice::kind action;
        // Counted from zero while the ids count from one: 61 asks for slot 0 and 69 for slot 8.
        // Actions without a slot expect 0 here.
        std::size_t slot;
    };
    // Besides the edits, the rows cover both ends of the replace range (60 and 70), the title and
    // the submenu's parent (1 and 6), and -1 for a dismissed menu.
    const row rows[] = {
        {3, 0, row_menu_choice::favourite, 0},         {4, 0, row_menu_choice::blacklist, 0},
        {5, 2, row_menu_choice::create_shortcut, 0},   {61, 2, row_menu_choice::replace_shortcut, 0},
        {62, 2, row_menu_choice::replace_shortcut, 1}, {63, 2, row_menu_choice::nothing, 0},
        {69, 9, row_menu_choice::replace_shortcut, 8}, {70, 9, row_menu_choice::nothing, 0},
        {60, 9, row_menu_choice::nothing, 0},          {1, 2, row_menu_choice::nothing, 0},
        {6, 2, row_menu_choice::nothing, 0},           {-1, 2, row_menu_choice::nothing, 0},
    };
    for (const row& r : rows) {
        const row_menu_choice c = quorix::row_menu_choice_of(r.id, r.labels);
        EXPECT_EQ(c.action, r.action) << r.id;
        EXPECT_EQ(c.slot, r.slot) << r.id;
    }
}

}  // namespace
