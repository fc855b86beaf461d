#pragma once
// The palette's search: the lower-cased query against the favourites, then against the whole
// catalogue, effects listed before animation presets and blacklisted entries never. Shared by
// the palette and the preferences' edit-effect picker.
//
// Order of the results, within effects and within presets alike:
//   1. favourites, in list order, whose key starts with the query;
//   2. favourites whose key contains it anywhere;
//   3. catalogue entries, in catalogue order, whose lower-case name starts with the query;
//   4. catalogue entries whose lower-case name contains it.
// An entry found once is not listed again. The query is not trimmed: a leading space only
// matches names that contain that space followed by the rest.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"

namespace quorix {

struct SearchResults {
    std::vector<const EffectEntry*> effects;
    std::vector<const EffectEntry*> presets;
    // How many of each came from the two favourite passes: they lead their group.
    std::size_t favourite_effects = 0;
    std::size_t favourite_presets = 0;

    bool empty() const { return effects.empty() && presets.empty(); }
    std::size_t size() const { return effects.size() + presets.size(); }
    // Position i of the display list: all effects, then all presets.
    const EffectEntry* at(std::size_t i) const { return i < effects.size() ? effects[i] : presets[i - effects.size()]; }
    bool is_favourite(std::size_t i) const {
        return i < effects.size() ? i < favourite_effects : i - effects.size() < favourite_presets;
    }
};

// Runs searches over one catalogue. Taken and blacklisted entries are marked by catalogue
// position rather than looked up in the result lists, and both catalogue passes share one
// sweep, so a search costs about one scan of the names whatever the number of hits. The
// marks and the result vectors keep their memory from one search to the next.
class EffectSearch {
public:
    // The text is lower-cased byte by byte here. The catalogue must outlive the results; the
    // lists' pointers point into it, and entries pointing anywhere else are never listed.
    void search(std::string_view text, const std::vector<EffectEntry>& effects,
                const std::vector<EffectListEntry>& favourites, const std::vector<EffectListEntry>& blacklist,
                SearchResults& out);

private:
    enum : std::uint8_t { mark_taken = 1, mark_blacklisted = 2 };

    std::vector<std::uint8_t> marks_;
    // The catalogue's containment hits, kept apart until every prefix hit is in.
    std::vector<const EffectEntry*> contained_effects_;
    std::vector<const EffectEntry*> contained_presets_;
};

// One search with fresh scratch memory, for callers that search rarely.
SearchResults search_effects(std::string_view text, const std::vector<EffectEntry>& effects,
                             const std::vector<EffectListEntry>& favourites,
                             const std::vector<EffectListEntry>& blacklist);

}  // namespace quorix
