#pragma once
// The free stretches of the blob cache's data file: the gaps between stored values and the
// end of the last one. A first-fit search looks at gaps grouped by width instead of walking
// every value, so a full cache that evicts on every store stays fast.

#include <array>
#include <cstdint>
#include <map>

namespace kdsdk {

class free_space {
public:
    void clear();
    // Marks [offset, offset + size) as used. It lies inside one gap or at or past the end.
    void take(std::uint64_t offset, std::uint64_t size);
    // Frees [offset, offset + size), taken before; it merges with the gaps on either side.
    void give_back(std::uint64_t offset, std::uint64_t size);
    // The lowest offset where size bytes fit: the start of the first gap wide enough, else
    // the end of the last value.
    std::uint64_t first_fit(std::uint64_t size) const;
    std::uint64_t end() const { return end_; }

private:
    using gap_map = std::map<std::uint64_t, std::uint64_t>;  // start -> width
    void add_gap(std::uint64_t start, std::uint64_t width);
    void erase_gap(gap_map::iterator gap);
    static int width_class(std::uint64_t width);

    gap_map gaps_;                      // every gap, all below end_
    std::array<gap_map, 64> by_width_;  // the same gaps by floor(log2(width))
    std::uint64_t end_ = 0;
};

}  // namespace kdsdk
