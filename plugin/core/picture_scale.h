#pragma once
// The panel's pictures go out at a quarter of their stored size, re-encoded as PNG by the
// system's imaging component.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorix {

// Decodes the PNG at scale 1, scales it to a quarter of its width and height (each truncated)
// with Fant interpolation when that changes its size, and encodes it again. Throws
// kd_exception "unable to create a bitmap from the format converter" when any step fails.
std::vector<std::uint8_t> quarter_size_png(const std::uint8_t* data, std::size_t size);

}  // namespace quorix
