/*
 * Decides what a row's context menu offers and builds the native menu from that. The three item
 * functions start from the same heading and add the commands that suit the entry's state;
 * fill_prefs_menu then copies the finished list into a popup menu.
 */
#include "plugin/preferences/row_menus.h"

namespace quorix {

namespace {

std::vector<PrefsMenuItem> headed(const EffectListEntry& entry) {
    // An entry without an effect gets no heading, so its menu starts with the commands.
    if (!entry.effect) return {};
    return {{prefs_menu_name, entry.effect->name, false, false}, {prefs_menu_separator, "", true}};
}

}  // namespace

std::vector<PrefsMenuItem> favourite_menu_items(const EffectListEntry& entry) {
    std::vector<PrefsMenuItem> items = headed(entry);
    items.push_back({prefs_menu_remove_favourite, "Remove Favorite"});
    // An alias is a key that differs from the effect's lower-case name: for "glow", the key "glow"
    // offers Add Alias and "g1" offers Edit and Clear.
    if (entry.effect && entry.key != entry.effect->lower_name) {
        items.push_back({prefs_menu_edit_alias, "Edit Alias"});
        items.push_back({prefs_menu_clear_alias, "Clear Alias"});
    } else {
        items.push_back({prefs_menu_add_alias, "Add Alias"});
    }
    if (entry.override_effect) items.push_back({prefs_menu_clear_override, "Clear Override"});
    return items;
}

std::vector<PrefsMenuItem> blacklist_menu_items(const EffectListEntry& entry) {
    std::vector<PrefsMenuItem> items = headed(entry);
    items.push_back({prefs_menu_remove, "Remove"});
    return items;
}

std::vector<PrefsMenuItem> shortcut_menu_items(const EffectListEntry& slot) {
    std::vector<PrefsMenuItem> items = headed(slot);
    items.push_back({prefs_menu_edit_slot, slot.effect ? "Edit Label" : "New Shortcut"});
    items.push_back({prefs_menu_clear_slot, "Clear"});
    return items;
}

void fill_prefs_menu(kdsdk::ui::popup_menu& menu, const std::vector<PrefsMenuItem>& items) {
    for (const PrefsMenuItem& i : items) {
        if (i.separator) {
            menu.add_separator(i.id);
            continue;
        }
        menu.add_item(i.id, -1, i.text);
        // The item is added before it is disabled by its id.
        if (!i.enabled) menu.enable_item(i.id, false);
    }
}

}  // namespace quorix
