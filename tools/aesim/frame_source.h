#pragma once
// What the simulated host renders: a composition's frame from a PNG file or from a pattern
// whose every pixel a test can compute, and the one colour transform its viewers know.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin/host/ae_suites.h"

namespace aesim {

// The pattern's channels at (x, y) in a frame of time value t, in the host's order (alpha,
// red, green, blue) and the world type's own units: 0..255 for 8 bits, 0..32768 for 16 bits,
// the bits of a float for 32 bits (some below 0 and above 1). Fully opaque.
std::array<std::uint32_t, 4> pattern_pixel(int x, int y, int t, AEGP_WorldType type);

// A PNG file's pixels, straight alpha, 4 bytes each in red, green, blue, alpha order.
struct png_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
std::optional<png_pixels> read_png(const std::wstring& path);

// The viewers' colour transform, channel by channel: colours inverted (maximum - value; 1 -
// value for floats) and alpha halved, so a test sees both the transform and whether alpha was
// put back.
std::uint32_t view_transform_channel(std::uint32_t value, int channel, AEGP_WorldType type);

}  // namespace aesim
