#include "plugin/core/panel/panel_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace quorix::panel_art {

namespace {

// A symbol: inside test in frame units, (0, 0) the frame's top left and (1, 1) its bottom right.
using shape = std::function<bool(double, double)>;

struct tone {
    std::uint8_t r, g, b;
};

// The host's panels are dark grey: the symbols sit light on them, brighter under the pointer.
constexpr tone rest_tone{0xA8, 0xA8, 0xA8};
constexpr tone over_tone{0xF0, 0xF0, 0xF0};
constexpr tone pressed_tone{0x2D, 0x8C, 0xEB};
constexpr tone flash_tone{0xFF, 0xFF, 0xFF};
constexpr tone mark_tone{0x2D, 0x8C, 0xEB};

double seg_distance(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

shape disc(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}
shape ring(double cx, double cy, double r, double t) {
    return [=](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) <= t / 2; };
}
shape stroke(double ax, double ay, double bx, double by, double t) {
    return [=](double x, double y) { return seg_distance(ax, ay, bx, by, x, y) <= t / 2; };
}
shape box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
shape any(std::vector<shape> parts) {
    return [parts = std::move(parts)](double x, double y) {
        return std::any_of(parts.begin(), parts.end(), [&](const shape& s) { return s(x, y); });
    };
}
shape minus(shape a, shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

// Coverage of a pixel from 4 x 4 samples: edges come out soft.
double coverage(int x, int y, int size, const shape& inside) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside((x + (sx + 0.5) / 4.0) / size, (y + (sy + 0.5) / 4.0) / size) ? 1 : 0;
    return hits / 16.0;
}

// Square frames stacked vertically, each the symbol in its state's tone.
picture frames(int size, const std::vector<tone>& tones, const shape& symbol) {
    const int count = static_cast<int>(tones.size());
    picture p{size, size * count, true, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * count * 4)};
    for (int f = 0; f < count; ++f) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                std::uint8_t* px = &p.rgba[((static_cast<std::size_t>(f) * size + y) * size + x) * 4];
                const auto a = static_cast<std::uint8_t>(std::lround(coverage(x, y, size, symbol) * 255.0));
                // Fully transparent pixels are black so the file says nothing about them.
                px[0] = a ? tones[f].r : 0;
                px[1] = a ? tones[f].g : 0;
                px[2] = a ? tones[f].b : 0;
                px[3] = a;
            }
        }
    }
    return p;
}

const std::vector<tone> three_states{rest_tone, over_tone, pressed_tone};

// A camera body with its lens and viewfinder bump.
shape camera() {
    const shape body = any({box(0.12, 0.32, 0.88, 0.78), box(0.34, 0.22, 0.6, 0.34)});
    return any({minus(body, disc(0.5, 0.55, 0.16)), disc(0.5, 0.55, 0.08)});
}
// An arrow leaving a tray to the upper right.
shape export_arrow() {
    return any({stroke(0.18, 0.5, 0.18, 0.84, 0.08), stroke(0.18, 0.84, 0.82, 0.84, 0.08),
                stroke(0.82, 0.84, 0.82, 0.5, 0.08), stroke(0.34, 0.66, 0.78, 0.22, 0.08),
                stroke(0.78, 0.22, 0.52, 0.22, 0.08), stroke(0.78, 0.22, 0.78, 0.48, 0.08)});
}
// Four thumbnails in a grid.
shape thumbnails() {
    return any({box(0.16, 0.2, 0.46, 0.46), box(0.54, 0.2, 0.84, 0.46), box(0.16, 0.54, 0.46, 0.8),
                box(0.54, 0.54, 0.84, 0.8)});
}
// Three sliders: the settings.
shape sliders() {
    return any({stroke(0.16, 0.28, 0.84, 0.28, 0.06), disc(0.34, 0.28, 0.09), stroke(0.16, 0.5, 0.84, 0.5, 0.06),
                disc(0.66, 0.5, 0.09), stroke(0.16, 0.72, 0.84, 0.72, 0.06), disc(0.46, 0.72, 0.09)});
}
// The product's mark: a ring with a tail through its lower right.
shape quorix_mark() { return any({ring(0.47, 0.47, 0.27, 0.11), stroke(0.6, 0.6, 0.84, 0.84, 0.11)}); }

picture screenshot_button() { return frames(112, {rest_tone, over_tone, flash_tone, pressed_tone}, camera()); }
picture export_button() { return frames(112, three_states, export_arrow()); }
picture gallery_button() { return frames(112, three_states, thumbnails()); }
picture preferences_button() { return frames(112, three_states, sliders()); }
picture logo_button() { return frames(112, three_states, quorix_mark()); }
picture mark() { return frames(72, {mark_tone}, quorix_mark()); }

}  // namespace

const std::vector<art_entry>& entries() {
    static const std::vector<art_entry> table = {
        {"panel_screenshot_png", 112, 448, 4, screenshot_button},
        {"panel_export_png", 112, 336, 3, export_button},
        {"panel_gallery_png", 112, 336, 3, gallery_button},
        {"panel_preferences_png", 112, 336, 3, preferences_button},
        {"panel_logo_png", 112, 336, 3, logo_button},
        {"panel_mark_png", 72, 72, 1, mark},
    };
    return table;
}

}  // namespace quorix::panel_art
