/*
 * Tracks which byte ranges below a moving end are free, and finds the lowest place for a new
 * value. Each gap stands in two maps, one by start and one by width class, which add_gap and
 * erase_gap change together. first_fit only looks; take marks the range used and give_back frees
 * it again.
 */
#include "kdsdk/detail/free_space.h"

#include <algorithm>
#include <bit>

namespace kdsdk {

void free_space::clear() {
    gaps_.clear();
    for (gap_map& m : by_width_) m.clear();
    end_ = 0;
}

// The power of two at or below the width: 64 to 127 are class 6. Width 0 would give -1, no valid
// index, so gaps are never empty.
int free_space::width_class(std::uint64_t width) { return std::bit_width(width) - 1; }

void free_space::add_gap(std::uint64_t start, std::uint64_t width) {
    gaps_.emplace(start, width);
    by_width_[static_cast<std::size_t>(width_class(width))].emplace(start, width);
}

void free_space::erase_gap(gap_map::iterator gap) {
    // The class entry goes first, because the iterator is dead once gaps_ erases it.
    by_width_[static_cast<std::size_t>(width_class(gap->second))].erase(gap->first);
    gaps_.erase(gap);
}

void free_space::take(std::uint64_t offset, std::uint64_t size) {
    if (offset >= end_) {
        if (offset > end_) add_gap(end_, offset - end_);
        end_ = offset + size;
        return;
    }
    auto gap = gaps_.upper_bound(offset);
    if (gap == gaps_.begin()) return;  // not free: nothing to mark
    // Now the last gap starting at or before the offset. Taking 30 bytes at 120 from a gap of 100
    // to 200 leaves 100 to 120 and 150 to 200.
    --gap;
    const std::uint64_t start = gap->first;
    const std::uint64_t stop = start + gap->second;
    if (offset + size > stop) return;
    erase_gap(gap);
    if (offset > start) add_gap(start, offset - start);
    if (offset + size < stop) add_gap(offset + size, stop - (offset + size));
}

void free_space::give_back(std::uint64_t offset, std::uint64_t size) {
    std::uint64_t start = offset;
    std::uint64_t stop = offset + size;
    if (const auto next = gaps_.find(stop); next != gaps_.end()) {
        stop = next->first + next->second;
        erase_gap(next);
    }
    if (auto previous = gaps_.lower_bound(offset); previous != gaps_.begin()) {
        --previous;
        if (previous->first + previous->second == offset) {
            start = previous->first;
            erase_gap(previous);
        }
    }
    if (stop >= end_) {
        // No gap touches the end: freeing 200 to 300 with the end at 300 and a gap of 100 to 200
        // moves the end to 100.
        end_ = start;
    } else {
        add_gap(start, stop - start);
    }
}

std::uint64_t free_space::first_fit(std::uint64_t size) const {
    if (size == 0) return 0;
    const int own = width_class(size);
    // Every gap of a wider class holds the value; the first of each is a candidate.
    std::uint64_t best = end_;
    for (std::size_t k = static_cast<std::size_t>(own) + 1; k < by_width_.size(); ++k) {
        if (!by_width_[k].empty()) best = std::min(best, by_width_[k].begin()->first);
    }
    // Gaps of the value's own class may be narrower than it; only those before the best
    // candidate matter.
    for (const auto& [start, width] : by_width_[static_cast<std::size_t>(own)]) {
        if (start >= best) break;
        if (width >= size) return start;
    }
    return best;
}

}  // namespace kdsdk
