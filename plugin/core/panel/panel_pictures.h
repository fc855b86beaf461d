#pragma once
// The panel's six button pictures as the library holds them: PNG bytes in its read-only data,
// at their stored sizes, in the order the status text sends them.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorix {

struct panel_png {
    const std::uint8_t* data;
    std::size_t size;
};

// Screenshot (112 x 448), export, gallery, preferences, logo (112 x 336 each), the maker's
// mark (72 x 72).
std::span<const panel_png> panel_pictures();

}  // namespace quorix
