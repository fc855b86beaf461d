#pragma once
// The context menu of a result row: the entry's name (greyed), then "Add to Favorites" unless
// the row is a favourite, "Create Shortcut" while fewer than nine labels stand in the slots,
// "Replace Shortcut" with one numbered item per label, and "Blacklist".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/popup_menu.h"

namespace quorix {

enum row_menu_item : int {
    row_menu_name = 1,
    row_menu_separator = 2,
    row_menu_favourite = 3,
    row_menu_blacklist = 4,
    row_menu_create_shortcut = 5,
    row_menu_replace_shortcut = 6,
    // The submenu item of label n (1 up) is this + n.
    row_menu_replace_base = 60,
};

// labels: the shortcut labels from the first slot up to the first empty one.
void fill_row_menu(kdsdk::ui::popup_menu& menu, std::string_view name, bool is_favourite,
                   const std::vector<std::string>& labels);

struct row_menu_choice {
    enum kind { nothing, favourite, blacklist, create_shortcut, replace_shortcut } action = nothing;
    // replace_shortcut: the slot index, 0 up.
    std::size_t slot = 0;
};

// What a chosen id asks for; ids the menu did not offer (the name, -1) ask for nothing.
row_menu_choice row_menu_choice_of(int id, std::size_t label_count);

}  // namespace quorix
