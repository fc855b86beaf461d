#pragma once
// What the plug-in's Win32 window tests check on the screen: scheme colours as screen pixels,
// text found by the colour it is drawn in, and captures saved as PNG files for a look.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/win32/tests/win32_fixture.h"

namespace kdsdk::ui::win32::testing {

// 0x00RRGGBB of a colour drawn over `under` (its own alpha blended in).
inline std::uint32_t rgb_over(const vec4& c, const vec4& under = {0, 0, 0, 1})
{
    auto byte = [&](float v, float u) {
        const float mixed = v * c.a + u * (1 - c.a);
        return static_cast<std::uint32_t>(mixed * 255.0f + 0.5f);
    };
    return byte(c.r, under.r) << 16 | byte(c.g, under.g) << 8 | byte(c.b, under.b);
}

inline int distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

inline bool looks_like(std::uint32_t got, std::uint32_t want, int tolerance = 2) { return distance(got, want) <= tolerance; }

// The smallest distance of any pixel of a rectangle (screen pixels) to the colour: small where
// text of that colour was drawn, even anti-aliased.
inline int closest(const screen_capture& shot, const RECT& r, std::uint32_t colour)
{
    int best = 255;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            best = std::min(best, distance(shot.at(x, y), colour));
    }
    return best;
}

// How many pixels of a rectangle differ from the colour by more than the tolerance.
inline int differing(const screen_capture& shot, const RECT& r, std::uint32_t colour, int tolerance = 8)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            n += distance(shot.at(x, y), colour) > tolerance ? 1 : 0;
    }
    return n;
}

inline void save_png(const screen_capture& shot, const RECT& r, const char* file)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t c = shot.at(x, y);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), 255});
        }
    }
    const auto png = encode_png(w, h, false, rgba.data());
    if (std::FILE* f = std::fopen(file, "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

}  // namespace kdsdk::ui::win32::testing
