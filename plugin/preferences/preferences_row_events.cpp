// What a release or an inline-button command on a row of the preferences lists does: the
// rows only report (PreferencesEffectSlot, PreferencesEffectNew); the window edits its list
// copies here, through native row menus, the effect picker and the alias popup.
//
// A handler that rebuilds a list answers true: the reporting row has then been retired (it is
// freed once its own handler returns) and touches nothing of itself any more.

#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/popup_menu.h"
#include "plugin/preferences/list_order.h"
#include "plugin/preferences/preferences_alias_popup.h"
#include "plugin/preferences/preferences_edit_effect_popup.h"
#include "plugin/preferences/preferences_window.h"
#include "plugin/preferences/row_menus.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;

namespace {

constexpr std::uint64_t left_button = 0;
constexpr std::uint64_t right_button = 2;
// Popups over the preferences window stand this far above its centre.
constexpr int popup_lift = 30;

// A native menu at the mouse; the chosen id, or -1.
int run_row_menu(ui::window& owner, const std::vector<PrefsMenuItem>& items) {
    auto menu = ui::popup_menu::create();
    fill_prefs_menu(*menu, items);
    return menu->show(owner, ui::platform().cursor_position());
}

// Centred over the preferences window (the popup's owner), then lifted a little.
void place_over_preferences(ui::window& popup) {
    popup.center_window();
    ui::native_window& n = popup.native();
    const kdsdk::ivec4 f = n.get_frame_rect();
    n.move_frame_to({f.x, f.y - popup_lift * (n.dpi_y() > 0 ? n.dpi_y() : 96) / 96});
}

}  // namespace

bool report_row_event(PreferencesWindow* window, const ui::event_info& info) {
    return window && window->row_event(info);
}

bool PreferencesWindow::row_event(const ui::event_info& info) {
    if (auto* row = dynamic_cast<PreferencesEffectSlot*>(info.source)) {
        if (!row->entry) return false;
        if (row->panel == &shortcut_list) return shortcut_row_event(*row, info);
        if (row->panel == &blacklist_list) return blacklist_row_event(*row, info);
        if (row->panel == &favorite_list) return favorite_row_event(*row, info);
        return false;
    }
    if (auto* add = dynamic_cast<PreferencesEffectNew*>(info.source)) return new_row_event(*add, info);
    return false;
}

bool PreferencesWindow::run_picker(std::string_view title, std::string_view effect_name, std::string_view label,
                                   std::size_t index, bool override_mode, EditEffectResult& result) {
    if (!effects_ || !color_scheme_) return false;
    PreferencesEditEffectPopup picker(*this, title, effect_name, label, *effects_, favourites(), blacklist(), index,
                                      *color_scheme_, override_mode);
    place_over_preferences(picker);
    if (picker.show_modal() != 1) return false;
    picker.get_result(result);
    return true;
}

bool PreferencesWindow::favorite_row_event(PreferencesEffectSlot& row, const ui::event_info& info) {
    EffectListEntry& entry = *row.entry;
    auto clear_alias = [&] {
        if (entry.effect) entry.key = entry.effect->lower_name;
        row.update();
    };
    auto clear_override = [&] {
        entry.override_effect = nullptr;
        row.update();
    };
    if (info.type == ui::event_type::capture_request) {
        switch (info.parameter) {
        case row_command_remove: favorite_list.remove_row(&row); return true;
        case row_command_clear_alias: clear_alias(); return false;
        case row_command_clear_override: clear_override(); return false;
        default: return false;
        }
    }
    if (info.type != ui::event_type::mouse_up) return false;
    if (info.parameter == right_button) {
        const int chosen = run_row_menu(*this, favourite_menu_items(entry));
        switch (chosen) {
        case prefs_menu_remove_favourite: favorite_list.remove_row(&row); return true;
        case prefs_menu_clear_alias: clear_alias(); return false;
        case prefs_menu_add_alias:
        case prefs_menu_edit_alias: row.edit_alias(); return false;
        case prefs_menu_clear_override: clear_override(); return false;
        default: return false;
        }
    }
    if (info.parameter != left_button) return false;
    const int x = ui::mouse::get_position(&row).x;
    if (favorite_list.override_column && x > row.rect().w - prefs_override_width) {
        EditEffectResult result;
        if (run_picker("Set Override", "", "", row.index, true, result) && result.label_only == 0 &&
            result.result_effect && result.result_index < favourites().size()) {
            favourites()[result.result_index].override_effect = result.result_effect;
            row.update();
        }
        return false;
    }
    row.edit_alias();
    return false;
}

bool PreferencesWindow::blacklist_row_event(PreferencesEffectSlot& row, const ui::event_info& info) {
    const bool remove = info.type == ui::event_type::capture_request
                            ? info.parameter == row_command_remove
                            : info.type == ui::event_type::mouse_up && info.parameter == right_button &&
                                  run_row_menu(*this, blacklist_menu_items(*row.entry)) == prefs_menu_remove;
    if (!remove) return false;
    blacklist_list.remove_row(&row);
    return true;
}

bool PreferencesWindow::shortcut_row_event(PreferencesEffectSlot& row, const ui::event_info& info) {
    if (info.type == ui::event_type::capture_request) {
        if (info.parameter != row_command_remove) return false;
        clear_shortcut_slot(row.index);
        return true;
    }
    if (info.type != ui::event_type::mouse_up) return false;
    const EffectEntry* effect = row.entry->effect;
    if (info.parameter == right_button) {
        const int chosen = run_row_menu(*this, shortcut_menu_items(*row.entry));
        if (chosen == prefs_menu_clear_slot) {
            clear_shortcut_slot(row.index);
            return true;
        }
        if (chosen != prefs_menu_edit_slot) return false;
    } else if (info.parameter != left_button) {
        return false;
    }
    // A filled slot with a label of its own edits only the label; any other slot searches.
    const std::string label = effect && row.entry->key != effect->lower_name ? row.entry->key : std::string();
    EditEffectResult result;
    if (!run_picker("Set Shortcut", effect ? effect->name : std::string(), label, row.index, false, result))
        return false;
    std::vector<EffectListEntry>& slots = shortcut_slots();
    if (result.result_label.empty() || result.result_index >= shortcut_slot_count ||
        result.result_index >= slots.size())
        return false;
    std::size_t target = result.result_index;
    if (!slots[target].effect) {
        // A new shortcut goes to the first free slot: the filled slots stay packed at the top.
        for (target = 0; target < slots.size() && slots[target].effect; ++target) {
        }
        if (target == slots.size()) return false;
    }
    slots[target].key = result.result_label;
    if (result.label_only != 0 || !result.result_effect) {
        row.update();
        return false;
    }
    slots[target].effect = result.result_effect;
    shortcut_list.rebuild();
    return true;
}

bool PreferencesWindow::new_row_event(PreferencesEffectNew& row, const ui::event_info& info) {
    if (info.type != ui::event_type::mouse_up || info.parameter != left_button) return false;
    PreferencesEffectsScrollPanel* list = row.panel;
    if (list != &favorite_list && list != &blacklist_list) return false;
    EditEffectResult result;
    if (!run_picker("Add New Effect", "", "", no_entry_index, false, result) || !result.result_effect) return false;
    // The picker's label belongs to shortcuts: a list entry is keyed by the effect's name.
    list->entries->push_back({result.result_effect->lower_name, result.result_effect, nullptr});
    list->rebuild();
    return true;
}

void PreferencesWindow::clear_shortcut_slot(std::size_t slot) {
    clear_slot_and_close_up(shortcut_slots(), slot);
    shortcut_list.rebuild();
}

void PreferencesEffectSlot::edit_alias() {
    if (!entry || !entry->effect || !window) return;
    const std::string initial = entry->key != entry->effect->lower_name ? entry->key : std::string();
    PreferencesAliasPopup popup(*window, initial);
    place_over_preferences(popup);
    if (color_scheme) popup.set_colors(*color_scheme);
    if (popup.show_modal() != 1) return;
    const std::string text = popup.alias_box.get_text();
    // Clearing an alias is the "Clear Alias" command: an empty answer keeps the key.
    if (text.empty() || !entry) return;
    entry->key = kdsdk::to_lower(text);
    update();
}

}  // namespace quorix
