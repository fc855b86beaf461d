/*
 * Draws small pictures by asking, for points inside each pixel, whether they lie in a shape.
 * coverage() turns the answers into a fraction; alpha_shape() stores that fraction as alpha under
 * one colour, while checkbox() uses it to blend two opaque colours. The shapes are plain
 * predicates in pixel units with y growing downwards, and nothing is kept between calls.
 */
#include "kdsdk/ui/images/default_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kdsdk::ui::default_art {

namespace {

struct rgb {
    std::uint8_t r, g, b;
};

// Coverage of pixel (x, y) by a shape, from 4 x 4 samples: edges come out soft.
double coverage(int x, int y, const std::function<bool(double, double)>& inside) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, never on its border. Half
            // of them inside gives 8 / 16 = 0.5.
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
        }
    }
    return hits / 16.0;
}

// Rounds halves away from zero, so a coverage of 0.5 gives 127.5 and is stored as 128.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Which side of the line a -> b the point lies on.
double side(double ax, double ay, double bx, double by, double px, double py) {
    // A cross product: for the line (0, 0) -> (8, 0), point (4, 2) gives 16 and (4, -2) gives -16.
    // Zero means on the line.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A point is inside when the three sides do not disagree in sign. This holds for corners listed in
// either direction, and points on an edge count as inside.
bool in_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    const double d1 = side(ax, ay, bx, by, px, py);
    const double d2 = side(bx, by, cx, cy, px, py);
    const double d3 = side(cx, cy, ax, ay, px, py);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A one-colour picture whose alpha is the shape's coverage.
picture alpha_shape(int w, int h, rgb colour, const std::function<bool(double, double)>& inside) {
    picture p{w, h, true, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const std::uint8_t a = to_byte(coverage(x, y, inside) * 255.0);
            // Fully transparent pixels are black so the file says nothing about them.
            px[0] = a ? colour.r : 0;
            px[1] = a ? colour.g : 0;
            px[2] = a ? colour.b : 0;
            px[3] = a;
        }
    }
    return p;
}

// A square of side 12 one pixel inside a 14 x 14 frame, its corners rounded with radius 2.5.
bool in_soft_square(double x, double y) {
    const double lo = 1.0, hi = 13.0, r = 2.5;
    if (x < lo || x > hi || y < lo || y > hi) return false;
    // The nearest point of the inner square 3.5..10.5. Along a straight edge the distance to it is
    // at most r, so only corners are cut: (1, 1) is 2.5 away on both axes, and 12.5 > 6.25 leaves
    // it out.
    const double cx = std::clamp(x, lo + r, hi - r);
    const double cy = std::clamp(y, lo + r, hi - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

}  // namespace

picture checkbox() {
    constexpr rgb ground{0x14, 0x14, 0x15};
    constexpr rgb frames[2] = {{0x80, 0x80, 0x80}, {0xF0, 0xF0, 0xF0}};
    picture p{14, 28, false, std::vector<std::uint8_t>(14 * 28 * 4)};
    for (int f = 0; f < 2; ++f) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 14; ++x) {
                const double c = coverage(x, y, in_soft_square);
                // The frames are stacked, so frame 1 starts at row 14 of the picture.
                std::uint8_t* px = &p.rgba[((static_cast<std::size_t>(f) * 14 + y) * 14 + x) * 4];
                // Coverage 0 gives the ground, 1 the frame colour. At 0.5 the first frame gives 20
                // + (128 - 20) * 0.5 = 74.
                px[0] = to_byte(ground.r + (frames[f].r - ground.r) * c);
                px[1] = to_byte(ground.g + (frames[f].g - ground.g) * c);
                px[2] = to_byte(ground.b + (frames[f].b - ground.b) * c);
                px[3] = 255;
            }
        }
    }
    return p;
}

picture warning() {
    // The bar and dot are holes: samples in them count as outside, so their edges are softened
    // just like the triangle's outline.
    return alpha_shape(28, 24, {0x71, 0x71, 0x72}, [](double x, double y) {
        if (!in_triangle(14.0, 0.5, 27.5, 23.5, 0.5, 23.5, x, y)) return false;
        const bool bar = x >= 12.5 && x <= 15.5 && y >= 8.0 && y <= 16.5;
        const bool dot = x >= 12.5 && x <= 15.5 && y >= 18.5 && y <= 21.5;
        return !(bar || dot);
    });
}

picture dropdown_arrow() {
    return alpha_shape(8, 5, {0xD8, 0xD9, 0xD9},
                       [](double x, double y) { return in_triangle(0.0, 0.0, 8.0, 0.0, 4.0, 5.0, x, y); });
}

picture scroll_arrow() {
    // The width grows by 2 per unit of y up to the middle: at y = 2 the shape spans x from 2 to 6,
    // at y = 4 the full 0 to 8.
    return alpha_shape(8, 8, {0xDE, 0xDE, 0xDE},
                       [](double x, double y) { return std::abs(x - 4.0) + std::abs(y - 4.0) <= 4.0; });
}

}  // namespace kdsdk::ui::default_art
