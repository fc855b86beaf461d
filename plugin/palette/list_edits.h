#pragma once
// The edits the palette's row menu makes to the user's lists, on the lists themselves (the
// palette saves the files and reruns the search around them).

#include <cstddef>
#include <vector>

#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"

namespace quorix {

// Appends {the effect's lower-case name, the effect, no override} to the favourites, or to
// the blacklist. An entry already there is not looked for: the list then holds it twice.
void add_list_entry(std::vector<EffectListEntry>& favourites, std::vector<EffectListEntry>& blacklist,
                    const EffectEntry& effect, bool to_blacklist);

// The first slot without an effect takes the effect, labelled from its display name. False
// when every slot holds one.
bool fill_first_empty_slot(std::vector<EffectListEntry>& slots, const EffectEntry& effect);

// The slot takes the effect and a new label. False, with nothing changed, when the index is
// no slot or the slot holds no effect.
bool replace_slot(std::vector<EffectListEntry>& slots, std::size_t index, const EffectEntry& effect);

}  // namespace quorix
