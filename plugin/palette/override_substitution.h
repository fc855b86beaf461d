#pragma once
// What choosing an entry sends the core: the override of the first favourite of the entry that
// has one, else the entry itself. A favourite of the entry without an override does not end
// the search, since a later one may carry it.

#include <vector>

#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"

namespace quorix {

inline const EffectEntry* override_of(const std::vector<EffectListEntry>& favourites, const EffectEntry* entry)
{
    for (const EffectListEntry& f : favourites) {
        if (f.effect == entry && f.override_effect)
            return f.override_effect;
    }
    return entry;
}

}  // namespace quorix
