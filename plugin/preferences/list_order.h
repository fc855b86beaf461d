#pragma once
// The order edits of the preferences lists, on the list vectors alone: moving a dragged entry
// to its drop position, keeping filled entries ahead of empty ones, and closing up the
// shortcut slots after one is cleared.

#include <cstddef>
#include <vector>

#include "plugin/palette/effect_lists.h"

namespace quorix {

// Same key text, same effect, same override.
bool same_entry(const EffectListEntry& a, const EffectListEntry& b);

// Moves entries[from] so that it stands where the gap before entries[drop] was (drop ==
// size: after the last). Dropping an entry onto its own place or directly below itself
// moves nothing; a drop past the end counts as the end. False when nothing moved.
bool move_to_drop(std::vector<EffectListEntry>& entries, std::size_t from, std::size_t drop);

// Every entry with an effect before every entry without one, each group keeping its order.
void pack_filled_first(std::vector<EffectListEntry>& entries);

// The slot loses its effect, the slots after it move up by one (effect and key) and the last
// becomes empty: the filled slots stay at the top and the count stays the same. An index past
// the end changes nothing.
void clear_slot_and_close_up(std::vector<EffectListEntry>& slots, std::size_t index);

}  // namespace quorix
