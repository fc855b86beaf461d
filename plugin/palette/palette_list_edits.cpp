// The palette's side of the row menu: the list edits, saved into the user's folder at once.

#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/list_edits.h"

namespace quorix {

void EffectsPopupWindow::add_to_list(const EffectEntry* effect, bool to_blacklist) {
    if (!effect) return;
    add_list_entry(favourites_, blacklist_, *effect, to_blacklist);
    save_user_effect_lists();
    // Runs from the row's own menu handler: the search retires that row, and the toolkit frees
    // it only once the handler has returned.
    update_results();
    relayout();
    report_state();
}

void EffectsPopupWindow::add_shortcut(const EffectEntry* effect) {
    if (effect && fill_first_empty_slot(shortcuts_, *effect)) save_user_effect_lists();
    hide();
}

void EffectsPopupWindow::replace_shortcut(const EffectEntry* effect, std::size_t slot) {
    if (effect && replace_slot(shortcuts_, slot, *effect)) save_user_effect_lists();
    hide();
}

}  // namespace quorix
