#include "plugin/palette/effect_search.h"

#include <string>

#include "kdsdk/text.h"

namespace quorix {

namespace {

// The catalogue position of an entry, or n when it does not point at one of the n entries.
std::size_t position_in(const std::vector<EffectEntry>& effects, const EffectEntry* entry) {
    const std::size_t n = effects.size();
    if (!entry || n == 0) return n;
    const auto at = reinterpret_cast<std::uintptr_t>(entry);
    const auto base = reinterpret_cast<std::uintptr_t>(effects.data());
    if (at < base) return n;
    const std::uintptr_t offset = at - base;
    if (offset % sizeof(EffectEntry) != 0) return n;
    const std::size_t i = offset / sizeof(EffectEntry);
    return i < n ? i : n;
}

}  // namespace

void EffectSearch::search(std::string_view text, const std::vector<EffectEntry>& effects,
                          const std::vector<EffectListEntry>& favourites, const std::vector<EffectListEntry>& blacklist,
                          SearchResults& out) {
    out.effects.clear();
    out.presets.clear();
    out.favourite_effects = out.favourite_presets = 0;
    if (text.empty()) return;

    const std::string lowered = kdsdk::to_lower(text);
    const std::string_view query = lowered;
    const std::size_t n = effects.size();
    const EffectEntry* const entries = effects.data();
    marks_.assign(n, 0);
    for (const EffectListEntry& b : blacklist) {
        const std::size_t i = position_in(effects, b.effect);
        if (i < n) marks_[i] |= mark_blacklisted;
    }
    auto append = [&](std::size_t i, std::vector<const EffectEntry*>& to_effects,
                      std::vector<const EffectEntry*>& to_presets) {
        marks_[i] |= mark_taken;
        (entries[i].is_preset ? to_presets : to_effects).push_back(entries + i);
    };

    // The favourite passes: short lists, their keys (aliases included) as they stand.
    for (const EffectListEntry& f : favourites) {
        if (!std::string_view(f.key).starts_with(query)) continue;
        const std::size_t i = position_in(effects, f.effect);
        if (i < n && marks_[i] == 0) append(i, out.effects, out.presets);
    }
    for (const EffectListEntry& f : favourites) {
        if (std::string_view(f.key).find(query) == std::string_view::npos) continue;
        const std::size_t i = position_in(effects, f.effect);
        if (i < n && marks_[i] == 0) append(i, out.effects, out.presets);
    }
    out.favourite_effects = out.effects.size();
    out.favourite_presets = out.presets.size();

    // Both catalogue passes in one sweep: a prefix hit is listed at once, a hit further in
    // waits until every prefix hit is in. Each entry is looked at once either way, so the
    // order is the one two passes in a row would give.
    contained_effects_.clear();
    contained_presets_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = std::string_view(entries[i].lower_name).find(query);
        if (at == std::string_view::npos || marks_[i] != 0) continue;
        if (at == 0) {
            append(i, out.effects, out.presets);
        } else {
            append(i, contained_effects_, contained_presets_);
        }
    }
    out.effects.insert(out.effects.end(), contained_effects_.begin(), contained_effects_.end());
    out.presets.insert(out.presets.end(), contained_presets_.begin(), contained_presets_.end());
}

SearchResults search_effects(std::string_view text, const std::vector<EffectEntry>& effects,
                             const std::vector<EffectListEntry>& favourites,
                             const std::vector<EffectListEntry>& blacklist) {
    SearchResults out;
    EffectSearch().search(text, effects, favourites, blacklist, out);
    return out;
}

}  // namespace quorix
