#pragma once
// The modal preferences window: colour scheme, palette shortcut (with a recorded custom key),
// capture folder, full-resolution capture, the thumbnail cache, a reset of everything, the
// settings package, and the three lists (shortcut slots, favourites, blacklist).
//
// It never touches the palette's live data: it edits, in place, the copies its caller hands
// it, and the caller takes them over only when show_modal answers 1 (OK). It lives on the
// caller's stack for one modal run. All geometry is in 96-DPI units.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/window.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_drop_down.h"
#include "plugin/palette/effects_settings.h"
#include "plugin/preferences/preferences_edit_effect_popup.h"
#include "plugin/preferences/preferences_effects_scroll_panel.h"

namespace quorix {

class EffectsPopupWindow;

class PreferencesWindow : public kdsdk::ui::window {
public:
    static constexpr const char* title = "Preferences";
    // Frameless: moved by its top strip.
    static constexpr std::uint16_t window_flags = 0x07;
    static constexpr kdsdk::_vec2<int> size{1000, 568};
    // The drop-downs' items.
    enum shortcut_item : int {
        shortcut_ctrl_space = 0,
        shortcut_shift_space,
        shortcut_ctrl_tab,
        shortcut_shift_tab,
        shortcut_custom
    };

    // Every argument is borrowed and must outlive the window; the lists and the settings are
    // the caller's copies, edited in place. The window is owned by the palette's owner (the
    // host's main window), built hidden and centred over it; show_modal runs it.
    PreferencesWindow(EffectsPopupWindow& palette, const std::vector<EffectsColorScheme>& color_schemes,
                      EffectsSettings& settings, std::vector<EffectListEntry>& shortcut_slots,
                      std::vector<EffectListEntry>& favourites, std::vector<EffectListEntry>& blacklist,
                      const std::vector<EffectEntry>& effects);
    ~PreferencesWindow() override;

    // Switches the window to the scheme at `index` (any index but 0 or 1 means Dark); without
    // force the scheme in use is left alone.
    void apply_color_scheme(std::int32_t index, bool force);
    // A row of one of the lists reports a release or an inline-button command; true when the
    // row's list was rebuilt (the row no longer exists).
    bool row_event(const kdsdk::ui::event_info& info);
    // The Export and Import buttons.
    void export_settings();
    void import_settings();
    // Brings the controls in line with the settings copy after it changed behind them (Reset,
    // Import): the drop-downs select silently (the window keeps its colours), the "Custom"
    // item's text, the check box and the Choose button's tooltip.
    void refresh_controls();

    // The drop-downs' "Custom" item: "Custom" with "| " and the shortcut text when a key
    // name is recorded.
    static std::string custom_item_text(const EffectsSettings& settings);

    // -- for the lists, the popups and tests
    EffectsPopupWindow* palette() const { return palette_; }
    EffectsSettings* settings() const { return settings_; }
    const std::vector<EffectEntry>* effects() const { return effects_; }
    const std::vector<EffectsColorScheme>* color_schemes() const { return color_schemes_; }
    // Null only during construction.
    const EffectsColorScheme* color_scheme() const { return color_scheme_; }
    int previous_shortcut() const { return previous_shortcut_; }
    std::vector<EffectListEntry>& shortcut_slots() { return *shortcut_list.entries; }
    std::vector<EffectListEntry>& favourites() { return *favorite_list.entries; }
    std::vector<EffectListEntry>& blacklist() { return *blacklist_list.entries; }
    // The screen rectangle in 96-DPI units, and its centre (integer halves).
    kdsdk::ivec4 window_rect_units();
    kdsdk::_vec2<int> centre_units();

    kdsdk::ui::generic_button ok_button;
    kdsdk::ui::generic_button cancel_button;
    kdsdk::ui::generic_button clear_cache_button;
    kdsdk::ui::generic_button choose_folder_button;
    kdsdk::ui::generic_button reset_button;
    kdsdk::ui::generic_button export_button;
    kdsdk::ui::generic_button import_button;
    EffectsDropDown color_scheme_box;
    EffectsDropDown shortcut_box;
    kdsdk::ui::check_box full_resolution_box;
    PreferencesEffectsScrollPanel shortcut_list;
    PreferencesEffectsScrollPanel favorite_list;
    PreferencesEffectsScrollPanel blacklist_list;

    static constexpr kdsdk::ivec4 shortcut_list_rect{10, 288, 303, 270};
    static constexpr kdsdk::ivec4 favorite_list_rect{510, 62, 480, 496};
    static constexpr kdsdk::ivec4 blacklist_list_rect{324, 257, 166, 301};

    // Slot i loses its effect, the slots below it move up, and the list is made anew.
    void clear_shortcut_slot(std::size_t slot);

private:
    // -- the rows' clicks, menus and inline buttons (preferences_row_events.cpp)
    bool shortcut_row_event(PreferencesEffectSlot& row, const kdsdk::ui::event_info& info);
    bool favorite_row_event(PreferencesEffectSlot& row, const kdsdk::ui::event_info& info);
    bool blacklist_row_event(PreferencesEffectSlot& row, const kdsdk::ui::event_info& info);
    bool new_row_event(PreferencesEffectNew& row, const kdsdk::ui::event_info& info);
    // The effect picker over this window; false unless it ended with 1, else the result is read.
    bool run_picker(std::string_view title, std::string_view effect_name, std::string_view label, std::size_t index,
                    bool override_mode, EditEffectResult& result);

    void paint();
    void drag_start();
    void drag_move();
    void button_clicked(const kdsdk::ui::event_object* source);
    void color_scheme_changed(const kdsdk::ui::event_info& info);
    void shortcut_choice_changed(const kdsdk::ui::event_info& info);
    void clear_thumbnail_cache();
    void choose_capture_folder();
    void reset_settings();
    void set_folder_tooltip();
    kdsdk::_vec2<int> cursor_units();

    const std::vector<EffectsColorScheme>* color_schemes_;
    const EffectsColorScheme* color_scheme_ = nullptr;
    int drag_strip_height_ = 30;
    kdsdk::ivec4 drag_window_rect_{0, 0, 0, 0};
    kdsdk::_vec2<int> drag_cursor_{0, 0};
    int previous_shortcut_;
    EffectsSettings* settings_;
    EffectsPopupWindow* palette_;
    const std::vector<EffectEntry>* effects_;
};

}  // namespace quorix
