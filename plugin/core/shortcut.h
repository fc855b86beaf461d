#pragma once
// Recognising the palette shortcut from the idle hook, by polling the keyboard state.

#include "plugin/palette/effects_settings.h"

namespace quorix {

// True once per press of the shortcut the settings choose (EffectsSettings::shortcut and the
// custom_* fields). Call it on every idle call with the live settings record, so that a
// shortcut changed since takes effect at once: the key's press state is tracked even while the
// modifiers do not match, so holding the key first and adding the modifier afterwards does not
// fire.
bool poll_palette_shortcut(const EffectsSettings& choice);

}  // namespace quorix
