#pragma once
// Colours as the screen shows them (0x00RRGGBB) and the checks that compare them with a
// tolerance per channel: one pixel, the pixel of a rectangle nearest to a colour (text drawn
// in it, even anti-aliased), and how many pixels of a rectangle are something else.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "kdsdk/ui/types.h"
#include "kdsdk/ui/win32/tests/support/screen_capture.h"

namespace kdsdk::ui::win32::testing {

// 0x00RRGGBB of a colour, its alpha left out.
std::uint32_t rgb_of(const vec4& c);

// 0x00RRGGBB of a colour drawn over `under` (its own alpha blended in).
std::uint32_t rgb_over(const vec4& c, const vec4& under = {0, 0, 0, 1});

// The largest difference of one channel.
int distance(std::uint32_t a, std::uint32_t b);

inline bool looks_like(std::uint32_t got, std::uint32_t want, int tolerance = 2) {
    return distance(got, want) <= tolerance;
}

// looks_like, saying both colours when they differ.
::testing::AssertionResult close_to(std::uint32_t got, std::uint32_t want, int tolerance = 2);

// The smallest distance of any pixel of a rectangle (screen pixels) to the colour: small where
// text of that colour was drawn, even anti-aliased.
int closest(const screen_capture& shot, const RECT& r, std::uint32_t colour);

// How many pixels of a rectangle differ from the colour by more than the tolerance.
int differing(const screen_capture& shot, const RECT& r, std::uint32_t colour, int tolerance = 8);

}  // namespace kdsdk::ui::win32::testing
