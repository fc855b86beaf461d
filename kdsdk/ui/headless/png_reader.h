#pragma once
// A small, strict PNG decoder for the headless backend and the tests: 8-bit grey, grey+alpha,
// RGB and RGBA, not interlaced. Every length, CRC and size is checked; anything else,
// truncated or hostile input gives no value, never a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kdsdk::ui::headless {

struct decoded_png {
    int width = 0;
    int height = 0;
    bool has_alpha = false;
    // 8-bit R, G, B, A per pixel, straight alpha, rows top to bottom.
    std::vector<std::uint8_t> rgba;
};

std::optional<decoded_png> decode_png(const std::uint8_t* data, std::size_t size);

}  // namespace kdsdk::ui::headless
