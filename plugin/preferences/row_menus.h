#pragma once
// The context menus of the preferences lists' rows, as lists of items: what each list offers
// for an entry, and the native menu built from such a list.

#include <string>
#include <vector>

#include "kdsdk/ui/popup_menu.h"
#include "plugin/palette/effect_lists.h"

namespace quorix {

enum prefs_menu_id : int {
    prefs_menu_name = 1,
    prefs_menu_separator = 2,
    // favourites
    prefs_menu_remove_favourite = 3,
    prefs_menu_clear_alias = 4,
    prefs_menu_add_alias = 5,
    prefs_menu_edit_alias = 6,
    prefs_menu_clear_override = 7,
    // blacklist
    prefs_menu_remove = 3,
    // shortcut slots
    prefs_menu_edit_slot = 3,
    prefs_menu_clear_slot = 4,
};

struct PrefsMenuItem {
    int id;
    std::string text;
    bool separator = false;
    bool enabled = true;

    friend bool operator==(const PrefsMenuItem&, const PrefsMenuItem&) = default;
};

// Each starts, when the entry has an effect, with the effect's name (greyed) and a separator.
std::vector<PrefsMenuItem> favourite_menu_items(const EffectListEntry& entry);
std::vector<PrefsMenuItem> blacklist_menu_items(const EffectListEntry& entry);
std::vector<PrefsMenuItem> shortcut_menu_items(const EffectListEntry& slot);

void fill_prefs_menu(kdsdk::ui::popup_menu& menu, const std::vector<PrefsMenuItem>& items);

}  // namespace quorix
