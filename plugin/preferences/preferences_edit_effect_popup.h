#pragma once
// The preferences' effect picker: a small modal window over the preferences window.
//
//   search mode (given an empty label): a search field and a live result list found and
//   ordered exactly as the palette's, over the preferences' current copies of the favourites
//   and the blacklist; Enter, or a click on a row, picks an entry. In override mode only
//   animation presets are offered.
//   label mode (given a label): a three-character label field with OK and Cancel.
//
// The popup lives on its caller's stack: constructed, placed, run with show_modal (1 when
// something was chosen, 0 otherwise), read with get_result, destroyed. The catalogue, the
// lists and the scheme must outlive it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "kdsdk/ui/window.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effect_search.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_popup_interface.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/palette/result_list.h"

namespace quorix {

// The index a picker is given when it edits no list entry ("Add New Effect").
inline constexpr std::size_t no_entry_index = static_cast<std::size_t>(-1);

// What a picker that ended with 1 chose.
struct EditEffectResult {
    // The index the picker was given.
    std::size_t result_index = no_entry_index;
    // The picked entry; null when the label alone was confirmed.
    const EffectEntry* result_effect = nullptr;
    // A pick: the entry's shortcut label (three characters, the first ASCII letter
    // upper-cased); a confirmed label: the field's text, possibly empty.
    std::string result_label;
    // 1 when OK (or Enter) confirmed the label field, 0 when an entry was picked.
    int label_only = 0;
};

class PreferencesEditEffectPopup : public kdsdk::ui::window, public EffectsPopupInterface {
public:
    // The owner is the preferences window. The title is the search mode's ("Set Shortcut",
    // "Set Override", "Add New Effect"); label mode titles itself after the effect name.
    PreferencesEditEffectPopup(kdsdk::ui::window& owner, std::string_view title, std::string_view effect_name,
                               std::string_view label, const std::vector<EffectEntry>& effects,
                               const std::vector<EffectListEntry>& favourites,
                               const std::vector<EffectListEntry>& blacklist, std::size_t index,
                               const EffectsColorScheme& scheme, bool override_mode);
    ~PreferencesEditEffectPopup() override;

    void get_result(EditEffectResult& out) const;

    void set_colors(const EffectsColorScheme& scheme);
    // Reruns the search for the field's text and fits the window to the rows.
    void update_results();
    // Fits the window to the list: up to 300 units of rows, the controls of the mode.
    void relayout();
    // Down and Up in the search field move the selected row, wrapping at either end.
    void navigate(int virtual_key);
    // Takes the row's entry and ends with 1; nothing happens without a row.
    void pick(EffectSlot* row);

    void select_slot(EffectSlot* row) override;
    EffectSlot* selected_row() const { return row_box.selected_row(); }

    bool search_mode() const { return search_mode_; }
    bool override_mode() const { return override_mode_; }
    const kdsdk::ui::bitmap& picker_icon() const { return picker_icon_; }

    static constexpr int list_max_height = 300;
    static constexpr int search_extra_height = 55;
    static constexpr int label_extra_height = 85;

    kdsdk::ui::input_box search_box;
    kdsdk::ui::input_box label_box;
    kdsdk::ui::generic_button ok_button;
    kdsdk::ui::generic_button cancel_button;
    EffectResultList row_box;
    EffectsScrollBar scroll_bar;
    kdsdk::ui::generic_panel list_view;

private:
    // The boxes' Enter and Escape and the buttons' clicks: a click of anything but Cancel
    // confirms the label field, everything else cancels.
    void confirm(const kdsdk::ui::event_info& info);
    void paint();

    const EffectsColorScheme* color_scheme_;
    kdsdk::ui::bitmap picker_icon_;
    const std::vector<EffectEntry>* effects_;
    const std::vector<EffectListEntry>* favourites_;
    const std::vector<EffectListEntry>* blacklist_;
    std::size_t index_;
    bool search_mode_;
    bool override_mode_;
    EffectSearch search_;
    SearchResults results_;
    EditEffectResult result_;
};

}  // namespace quorix
