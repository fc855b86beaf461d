#pragma once
// The pictures of the default style table, drawn from their descriptions. The committed PNG
// bytes (default_images.inc) are made from these by make_default_images; a test decodes the
// committed bytes and compares them with what these functions draw.

#include <cstdint>
#include <vector>

namespace kdsdk::ui::default_art {

// 8-bit RGBA, rows top to bottom, straight alpha. Pictures without alpha keep 255 there and
// are written as RGB.
struct picture {
    int width = 0;
    int height = 0;
    bool has_alpha = true;
    std::vector<std::uint8_t> rgba;
};

// 14 x 28, two frames, no alpha: a mid-grey square with soft corners over a light one, both on
// a near-black ground.
picture checkbox();
// 28 x 24: a grey (0x71, 0x71, 0x72) warning triangle with a transparent exclamation mark.
picture warning();
// 8 x 5: a light grey (0xD8, 0xD9, 0xD9) triangle pointing down.
picture dropdown_arrow();
// 8 x 8: a light grey (0xDE, 0xDE, 0xDE) diamond, an upward triangle above a downward one.
picture scroll_arrow();

}  // namespace kdsdk::ui::default_art
