/*
 * Edits entry vectors in place by moving, partitioning or shifting elements, and each edit leaves
 * the vector's size as it was. An index out of range is rejected or clamped before any element is
 * touched. No state is kept between calls.
 */
#include "plugin/preferences/list_order.h"

#include <algorithm>

namespace quorix {

bool same_entry(const EffectListEntry& a, const EffectListEntry& b) {
    return a.key == b.key && a.effect == b.effect && a.override_effect == b.override_effect;
}

bool move_to_drop(std::vector<EffectListEntry>& entries, std::size_t from, std::size_t drop) {
    if (from >= entries.size()) return false;
    drop = std::min(drop, entries.size());
    // The dragged entry leaves its place first: a gap below it is one place higher then.
    const std::size_t target = from < drop ? drop - 1 : drop;
    // With five entries and from = 1, a drop at 4 gives target 3, while drops at 1 and 2 both give
    // 1 and change nothing.
    if (target == from) return false;
    EffectListEntry moved = std::move(entries[from]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(from));
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
    return true;
}

void pack_filled_first(std::vector<EffectListEntry>& entries) {
    std::stable_partition(entries.begin(), entries.end(), [](const EffectListEntry& e) { return e.effect != nullptr; });
}

void clear_slot_and_close_up(std::vector<EffectListEntry>& slots, std::size_t index) {
    // This also catches an empty vector, on which back() would be undefined.
    if (index >= slots.size()) return;
    for (std::size_t i = index; i + 1 < slots.size(); ++i) slots[i] = slots[i + 1];
    slots.back() = EffectListEntry{};
}

}  // namespace quorix
