// The palette's side of the shortcut buttons: a press on one chooses its slot.

#include <cstdint>

#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/override_substitution.h"

namespace quorix {

namespace ui = kdsdk::ui;

namespace {

constexpr std::uint64_t left_button = 0;

}  // namespace

void EffectsPopupWindow::choose_shortcut(const ui::event_info& info)
{
    if (info.parameter != left_button)
        return;
    const auto* button = dynamic_cast<const EffectsShorcutButton*>(info.source);
    if (!button || button->number < 1 || button->number > shortcuts_.size())
        return;
    const EffectEntry* effect = shortcuts_[button->number - 1].effect;
    if (!effect)
        return;
    const EffectEntry* sent = override_of(favourites_, effect);
    ui::event_manager::instance()->fire_event(this, ui::event_type::clicked, ui::event_state_done, ui::default_agent,
                                              static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sent)));
    hide();
}

}  // namespace quorix
