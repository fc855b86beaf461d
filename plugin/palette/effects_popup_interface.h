#pragma once
// What a result row calls on the window that lists it: the palette, or the preferences'
// edit-effect picker. The list edits are the palette's; an owner that offers none keeps the
// empty bodies.

#include <cstddef>

#include "plugin/core/effect_entry.h"

namespace quorix {

class EffectSlot;

class EffectsPopupInterface {
public:
    virtual ~EffectsPopupInterface() = default;

    virtual void add_to_list(const EffectEntry* effect, bool to_blacklist) {}
    virtual void add_shortcut(const EffectEntry* effect) {}
    virtual void replace_shortcut(const EffectEntry* effect, std::size_t slot) {}
    // The row the mouse entered: the row selected before is un-highlighted and redrawn.
    virtual void select_slot(EffectSlot* row) = 0;
};

}  // namespace quorix
