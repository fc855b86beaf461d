/*
 * Puts effects into the favourites, the blacklist and the numbered shortcut slots; entries keep a
 * pointer to the effect, which must outlive them.
 */
#include "plugin/palette/list_edits.h"

#include "plugin/palette/shortcut_label.h"

namespace quorix {

void add_list_entry(std::vector<EffectListEntry>& favourites, std::vector<EffectListEntry>& blacklist,
                    const EffectEntry& effect, bool to_blacklist) {
    (to_blacklist ? blacklist : favourites).push_back({effect.lower_name, &effect, nullptr});
}

// Fills the lowest free slot and never grows the list; false means that every slot is taken.
bool fill_first_empty_slot(std::vector<EffectListEntry>& slots, const EffectEntry& effect) {
    for (EffectListEntry& slot : slots) {
        if (!slot.effect) {
            slot = {shortcut_label(effect.name), &effect, nullptr};
            return true;
        }
    }
    return false;
}

// Refuses an empty slot as well as an index past the end.
bool replace_slot(std::vector<EffectListEntry>& slots, std::size_t index, const EffectEntry& effect) {
    if (index >= slots.size() || !slots[index].effect) return false;
    slots[index] = {shortcut_label(effect.name), &effect, nullptr};
    return true;
}

}  // namespace quorix
