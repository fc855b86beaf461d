/*
 * Colours are packed into 8-bit channels, and distance() measures how far apart two of them are;
 * the tolerance and rectangle checks all build on it.
 */
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kdsdk::ui::win32::testing {

std::uint32_t rgb_of(const vec4& c) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128. Channels must lie in 0 to 1, or they spill
    // into their neighbour.
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

std::uint32_t rgb_over(const vec4& c, const vec4& under) {
    auto byte = [&](float v, float u) {
        // White at alpha 0.5 over black mixes to 0.5, giving 0x808080.
        const float mixed = v * c.a + u * (1 - c.a);
        return static_cast<std::uint32_t>(mixed * 255.0f + 0.5f);
    };
    return byte(c.r, under.r) << 16 | byte(c.g, under.g) << 8 | byte(c.b, under.b);
}

int distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    // For 0x102030 and 0x122834 the gaps are 4, 8 and 2, so the answer is 8.
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

::testing::AssertionResult close_to(std::uint32_t got, std::uint32_t want, int tolerance) {
    if (looks_like(got, want, tolerance)) return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "got %06X want %06X", got, want);
    return ::testing::AssertionFailure() << text;
}

int closest(const screen_capture& shot, const RECT& r, std::uint32_t colour) {
    // 255 is the largest possible distance, so an empty rectangle counts as no match.
    int best = 255;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) best = std::min(best, distance(shot.at(x, y), colour));
    }
    return best;
}

int differing(const screen_capture& shot, const RECT& r, std::uint32_t colour, int tolerance) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) n += distance(shot.at(x, y), colour) > tolerance ? 1 : 0;
    }
    return n;
}

}  // namespace kdsdk::ui::win32::testing
