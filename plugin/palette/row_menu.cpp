/*
 * Fills a row's context menu and turns a chosen item id back into an action. The two functions
 * meet in the ids alone: filling adds a label's number, counted from 1, to row_menu_replace_base,
 * and decoding subtracts the base again. The label count given to the decoder must therefore be
 * that of the labels the menu was filled with.
 */
#include "plugin/palette/row_menu.h"

namespace quorix {

namespace {

constexpr std::size_t slot_count = 9;

}  // namespace

void fill_row_menu(kdsdk::ui::popup_menu& menu, std::string_view name, bool is_favourite,
                   const std::vector<std::string>& labels) {
    menu.add_item(row_menu_name, -1, name);
    menu.enable_item(row_menu_name, false);
    menu.add_separator(row_menu_separator);
    if (!is_favourite) menu.add_item(row_menu_favourite, -1, "Add to Favorites");
    if (labels.size() < slot_count) menu.add_item(row_menu_create_shortcut, -1, "Create Shortcut");
    if (!labels.empty()) {
        menu.add_item(row_menu_replace_shortcut, -1, "Replace Shortcut");
        for (std::size_t i = 0; i < labels.size() && i < slot_count; ++i) {
            const int n = static_cast<int>(i) + 1;
            menu.add_item(row_menu_replace_base + n, row_menu_replace_shortcut, std::to_string(n) + ". " + labels[i]);
        }
    }
    menu.add_item(row_menu_blacklist, -1, "Blacklist");
}

row_menu_choice row_menu_choice_of(int id, std::size_t label_count) {
    switch (id) {
    case row_menu_favourite: return {row_menu_choice::favourite};
    case row_menu_blacklist: return {row_menu_choice::blacklist};
    case row_menu_create_shortcut: return {row_menu_choice::create_shortcut};
    default: break;
    }
    const int n = id - row_menu_replace_base;
    // With two labels, id 62 gives n = 2 and slot 1, while id 63 gives n = 3 and asks for nothing.
    if (n >= 1 && static_cast<std::size_t>(n) <= label_count && static_cast<std::size_t>(n) <= slot_count)
        return {row_menu_choice::replace_shortcut, static_cast<std::size_t>(n - 1)};
    return {};
}

}  // namespace quorix
