// The palette's side of the shortcut buttons: a press on one chooses its slot.

#include <cstdint>

#include "plugin/palette/effects_popup_window.h"

namespace quorix {

namespace ui = kdsdk::ui;

namespace {

constexpr std::uint64_t left_button = 0;

}  // namespace

void EffectsPopupWindow::choose_shortcut(const ui::event_info& info) {
    if (info.parameter != left_button) return;
    const auto* button = dynamic_cast<const EffectsShorcutButton*>(info.source);
    if (!button || button->number < 1 || button->number > shortcuts_.size()) return;
    // As typing the slot's digit: an empty slot chooses nothing and leaves the palette open.
    if (const EffectEntry* effect = shortcuts_[button->number - 1].effect) choose(effect);
}

}  // namespace quorix
