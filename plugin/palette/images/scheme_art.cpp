/*
 * Draws the palette's icons from geometry instead of loading them. Small builders return inside
 * tests over a unit frame, and any and minus combine these into symbols. framed samples a symbol
 * for each pixel, stores the coverage as alpha and repeats the symbol down the picture in the tone
 * of each state; check_box does its own blending because it has no alpha. entries ties each name
 * to its size, frame count and draw function, and find looks a name up there. The sizes stand both
 * in the table and in the draw functions, so the two must be changed together.
 */
#include "plugin/palette/images/scheme_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace quorix::scheme_art {

namespace {

// A symbol: inside test in frame units, (0, 0) the frame's top left and (1, 1) its bottom right.
using shape = std::function<bool(double, double)>;

// Rounds to the nearest whole number before limiting to 0..255, so 127.5 becomes 128 and a value
// slightly out of range can't wrap around.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Coverage of a pixel from 4 x 4 samples: edges come out soft.
double coverage(int x, int y, int w, int h, const shape& inside) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction. Dividing x by
            // the width and y by the frame height separately stretches a symbol when the frame is
            // not square.
            if (inside((x + (sx + 0.5) / 4.0) / w, (y + (sy + 0.5) / 4.0) / h)) ++hits;
        }
    }
    return hits / 16.0;
}

// Projects the point on the line through a and b and limits the position to the segment, so beyond
// an end the distance is measured to that end point. A segment of no length has t = 0 and gives
// the distance to a, avoiding a division by zero.
double seg_distance(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The cross product of the edge a to b and the way from a to the point: its sign tells on which
// side of the line the point lies, and 0 means on the line.
double side(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Shape builders.
shape disc(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}
// The thickness is centred on the radius: r 0.24 with t 0.08 covers distances from 0.20 to 0.28.
shape ring(double cx, double cy, double r, double t) {
    return [=](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) <= t / 2; };
}
// Because distance is measured to the segment's ends too, strokes have round ends that reach t / 2
// past each end point, and strokes sharing an end point join without a notch.
shape stroke(double ax, double ay, double bx, double by, double t) {
    return [=](double x, double y) { return seg_distance(ax, ay, bx, by, x, y) <= t / 2; };
}
shape box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
shape round_box(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // The nearest point of the box shrunk by r: along the straight sides the distance stays
        // within r, and only the corners are cut to an arc. r may be at most half the shorter
        // side, or the clamp limits would cross.
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) <= r;
    };
}
// The border of a box, t thick, lying inside the box.
shape box_outline(double x0, double y0, double x1, double y1, double t) {
    return [=](double x, double y) { return box(x0, y0, x1, y1)(x, y) && !box(x0 + t, y0 + t, x1 - t, y1 - t)(x, y); };
}
// Inside means that the three sides never differ in sign, so the corners may be given in either
// turning direction. A point on an edge yields 0 and counts as inside.
shape triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    return [=](double x, double y) {
        const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
        return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    };
}
// A union that stops at the first hit. The parts are moved into the returned function, which
// therefore owns them after the builder's locals are gone; an empty list is inside nowhere.
shape any(std::vector<shape> parts) {
    return [parts = std::move(parts)](double x, double y) {
        for (const shape& s : parts) {
            if (s(x, y)) return true;
        }
        return false;
    };
}
shape minus(shape a, shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

// A picture of `frames` equal frames, each the symbol in the tone of its state.
picture framed(int w, int h, int frames, variant v, const shape& symbol, bool single_tone = false, tone single = {}) {
    // h should be a multiple of frames: 336 / 3 gives 112 rows each. Rows left over by the
    // division would stay at zero, fully transparent.
    const int fh = h / frames;
    picture p{w, h, true, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int f = 0; f < frames; ++f) {
        // single counts only with single_tone set; otherwise the frame's index is also its button
        // state.
        const tone t = single_tone ? single : frame_tone(v, f);
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < w; ++x) {
                // Frames lie one after another in the same buffer, so frame 1 of a 112 wide
                // picture with 112 rows per frame starts at byte 112 * 112 * 4 = 50176.
                std::uint8_t* px = &p.rgba[((static_cast<std::size_t>(f) * fh + y) * w + x) * 4];
                // Softness lives in the alpha alone: the colour is stored at full strength, not
                // multiplied by it. A pixel with 8 of 16 samples inside gets 0.5 * 255, rounded to
                // 128.
                const std::uint8_t a = to_byte(coverage(x, y, w, fh, symbol) * 255.0);
                // Fully transparent pixels are black so the file says nothing about them.
                px[0] = a ? t.r : 0;
                px[1] = a ? t.g : 0;
                px[2] = a ? t.b : 0;
                px[3] = a;
            }
        }
    }
    return p;
}

// -- the symbols

shape magnifier() { return any({ring(0.42, 0.42, 0.24, 0.08), stroke(0.6, 0.6, 0.84, 0.84, 0.12)}); }

shape camera() {
    // The body and the hump overlap between 0.32 and 0.36, so they merge into one outline. The
    // lens below is a hole of radius 0.15 with a dot of 0.08 put back in its middle, which leaves
    // a clear ring.
    const shape body = any({round_box(0.14, 0.32, 0.86, 0.78, 0.06), round_box(0.36, 0.22, 0.58, 0.36, 0.03)});
    return any({minus(body, disc(0.5, 0.55, 0.15)), disc(0.5, 0.55, 0.08)});
}

// An arrow leaving a tray upwards.
shape tray_arrow() {
    return any({stroke(0.2, 0.62, 0.2, 0.82, 0.07), stroke(0.2, 0.82, 0.8, 0.82, 0.07),
                stroke(0.8, 0.62, 0.8, 0.82, 0.07), stroke(0.5, 0.32, 0.5, 0.68, 0.08),
                triangle(0.5, 0.14, 0.32, 0.38, 0.68, 0.38)});
}

// A framed landscape: two hills and a sun.
shape landscape() {
    return any({box_outline(0.16, 0.24, 0.84, 0.76, 0.07), triangle(0.24, 0.7, 0.44, 0.44, 0.62, 0.7),
                triangle(0.5, 0.7, 0.64, 0.52, 0.78, 0.7), disc(0.66, 0.38, 0.06)});
}

shape gear() {
    // Turns the point into the axes of each of eight directions, 45 degrees apart. radial is the
    // distance along the tooth and across the offset from its middle line; a positive lower limit
    // on radial keeps a tooth from also appearing on the opposite side.
    const shape teeth = [](double x, double y) {
        const double dx = x - 0.5, dy = y - 0.5;
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            const double radial = dx * std::cos(a) + dy * std::sin(a);
            const double across = -dx * std::sin(a) + dy * std::cos(a);
            if (radial >= 0.2 && radial <= 0.38 && std::abs(across) <= 0.065) return true;
        }
        return false;
    };
    // Teeth begin at 0.2, well inside the disc's 0.27, so no gap opens between them. The hub hole
    // is cut last, from the finished union.
    return minus(any({disc(0.5, 0.5, 0.27), teeth}), disc(0.5, 0.5, 0.11));
}

// The maker's mark: a diamond frame around a dot.
shape mark() {
    return any({[](double x, double y) {
                    // The sum of the two offsets is constant along a diamond: the point (0.5, 0.2)
                    // gives 0.3 and lies in the frame, while (0.3, 0.3) gives 0.4 and lies
                    // outside.
                    const double d = std::abs(x - 0.5) + std::abs(y - 0.5);
                    return d >= 0.26 && d <= 0.36;
                },
                disc(0.5, 0.5, 0.08)});
}

// Each shaft runs a little into its head, the upper one to 0.74 with the head's base at 0.70, so
// no seam shows. The lower arrow is the upper one turned by half a circle.
shape swap_arrows() {
    return any({stroke(0.18, 0.38, 0.74, 0.38, 0.07), triangle(0.86, 0.38, 0.7, 0.26, 0.7, 0.5),
                stroke(0.26, 0.62, 0.82, 0.62, 0.07), triangle(0.14, 0.62, 0.3, 0.5, 0.3, 0.74)});
}

// A sheet in front of another: the back one shows only where the front one is not.
shape two_sheets(double front_x0, double front_y0, double front_x1, double front_y1, double back_x0, double back_y0,
                 double back_x1, double back_y1, double t) {
    // The whole front box is cut from the back outline, not just its border; otherwise the back
    // sheet's lines would show through the front one.
    return any(
        {box_outline(front_x0, front_y0, front_x1, front_y1, t),
         minus(box_outline(back_x0, back_y0, back_x1, back_y1, t), box(front_x0, front_y0, front_x1, front_y1))});
}

shape cross(double lo, double hi, double t) { return any({stroke(lo, lo, hi, hi, t), stroke(hi, lo, lo, hi, t)}); }

// Each corner is two strokes starting at the same point and running inwards along the edges; their
// round ends fill the corner.
shape fit_corners() {
    const double lo = 0.18, hi = 0.82, len = 0.22, t = 0.07;
    return any({stroke(lo, lo, lo + len, lo, t), stroke(lo, lo, lo, lo + len, t), stroke(hi, lo, hi - len, lo, t),
                stroke(hi, lo, hi, lo + len, t), stroke(lo, hi, lo + len, hi, t), stroke(lo, hi, lo, hi - len, t),
                stroke(hi, hi, hi - len, hi, t), stroke(hi, hi, hi, hi - len, t)});
}

// -- the pictures

picture search_icon(variant v) { return framed(112, 112, 1, v, magnifier(), true, symbol_tone(v)); }
picture picker_icon(variant v) {
    // The dot of radius 0.1 shares the lens's centre and stays clear of the ring, whose inner edge
    // is at 0.20.
    return framed(72, 72, 1, v, any({magnifier(), disc(0.42, 0.42, 0.1)}), true, symbol_tone(v));
}
picture screenshot_button(variant v) { return framed(112, 448, 4, v, camera()); }
picture export_button(variant v) { return framed(112, 336, 3, v, tray_arrow()); }
picture gallery_button(variant v) { return framed(112, 336, 3, v, landscape()); }
picture settings_button(variant v) { return framed(112, 336, 3, v, gear()); }
picture logo(variant v) { return framed(112, 336, 3, v, mark()); }
picture news_badge(variant v) { return framed(72, 72, 1, v, disc(0.5, 0.5, 0.42), true, badge_tone()); }
picture swap_sides(variant v) { return framed(112, 336, 3, v, swap_arrows()); }
// Its frames are 48 by 56, so the sheets come out taller than wide although their coordinates are
// square.
picture copy(variant v) { return framed(48, 224, 4, v, two_sheets(0.14, 0.3, 0.7, 0.86, 0.3, 0.14, 0.86, 0.7, 0.08)); }
picture delete_cross(variant v) { return framed(42, 126, 3, v, cross(0.25, 0.75, 0.1)); }
picture export_small(variant v) { return framed(54, 144, 3, v, tray_arrow()); }
picture maximize(variant v) {
    // The filled strip from 0.2 to 0.3 covers the outline's top edge of 0.08 and makes it heavier,
    // like a title bar.
    return framed(40, 120, 3, v, any({box_outline(0.2, 0.2, 0.8, 0.8, 0.08), box(0.2, 0.2, 0.8, 0.3)}));
}
picture restore(variant v) {
    return framed(44, 132, 3, v, two_sheets(0.16, 0.34, 0.66, 0.84, 0.34, 0.16, 0.84, 0.66, 0.08));
}
picture actual_size(variant v) {
    return framed(96, 288, 3, v, any({box_outline(0.16, 0.16, 0.84, 0.84, 0.06), box(0.38, 0.38, 0.62, 0.62)}));
}
picture fit(variant v) { return framed(96, 288, 3, v, fit_corners()); }
picture row_remove(variant v) {
    return framed(72, 216, 3, v, any({ring(0.5, 0.5, 0.32, 0.07), stroke(0.34, 0.5, 0.66, 0.5, 0.08)}));
}
// Two frames only, normal and hover: 144 / 2 = 72 rows each.
picture row_clear(variant v) { return framed(72, 144, 2, v, cross(0.32, 0.68, 0.08)); }
picture choice_arrow(variant v) {
    // Fills the frame's full width at the top and comes to a point at the middle of the bottom
    // edge.
    return framed(10, 5, 1, v, triangle(0.0, 0.0, 1.0, 0.0, 0.5, 1.0), true, symbol_tone(v));
}

// No alpha: the clear box is an outline with soft corners, the ticked one a filled box with a
// tick, both on the scheme's preferences ground.
picture check_box(variant v) {
    picture p{14, 28, false, std::vector<std::uint8_t>(14 * 28 * 4)};
    const tone ground = check_ground(v);
    // Positions are given in pixels and divided by 14 to reach frame units. Outer runs from 1 to
    // 13 and inner from 2.5 to 11.5, so the outline is 1.5 pixels thick.
    const shape outer = round_box(1.0 / 14, 1.0 / 14, 13.0 / 14, 13.0 / 14, 2.5 / 14);
    const shape inner = round_box(2.5 / 14, 2.5 / 14, 11.5 / 14, 11.5 / 14, 1.2 / 14);
    const shape tick = any({stroke(3.5 / 14, 7.2 / 14, 6.0 / 14, 9.8 / 14, 1.8 / 14),
                            stroke(6.0 / 14, 9.8 / 14, 10.6 / 14, 4.4 / 14, 1.8 / 14)});
    // Moves each channel from its present value towards the tone by the share c: 0x26 towards 0x71
    // at 0.5 is 38 + 75 * 0.5 = 75.5, stored as 76. Alpha is not touched and stays 255.
    auto blend = [](std::uint8_t* px, tone t, double c) {
        px[0] = to_byte(px[0] + (t.r - px[0]) * c);
        px[1] = to_byte(px[1] + (t.g - px[1]) * c);
        px[2] = to_byte(px[2] + (t.b - px[2]) * c);
    };
    for (int f = 0; f < 2; ++f) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 14; ++x) {
                std::uint8_t* px = &p.rgba[((static_cast<std::size_t>(f) * 14 + y) * 14 + x) * 4];
                // The ground must be laid before blending, because blend mixes with what the pixel
                // already holds.
                px[0] = ground.r, px[1] = ground.g, px[2] = ground.b, px[3] = 255;
                if (f == 0) {
                    blend(px, check_frame(v), coverage(x, y, 14, 14, minus(outer, inner)));
                } else {
                    // The face goes first and the tick over it, so the tick's soft edges mix with
                    // the blue face and not with the ground.
                    blend(px, check_fill(), coverage(x, y, 14, 14, outer));
                    blend(px, check_mark(), coverage(x, y, 14, 14, tick));
                }
            }
        }
    }
    return p;
}

}  // namespace

// Hover moves to white in the dark scheme and to black in the light one. Frame 3 and above give
// the pressed blue in both, which also keeps the index inside the three-element tables; frame must
// not be negative.
tone frame_tone(variant v, int frame) {
    constexpr tone pressed{0x00, 0x71, 0xBC};
    constexpr tone dark[3] = {{0xA6, 0xA6, 0xA6}, {0xFF, 0xFF, 0xFF}, {0x4D, 0x4D, 0x4D}};
    constexpr tone light[3] = {{0x5A, 0x5A, 0x5A}, {0x00, 0x00, 0x00}, {0xB3, 0xB3, 0xB3}};
    if (frame >= 3) return pressed;
    return v == variant::dark ? dark[frame] : light[frame];
}
tone symbol_tone(variant v) { return v == variant::dark ? tone{0xC8, 0xC8, 0xC8} : tone{0x4F, 0x4F, 0x4F}; }
tone badge_tone() { return {0xC0, 0x17, 0x15}; }
tone check_ground(variant v) { return v == variant::dark ? tone{0x26, 0x26, 0x26} : tone{0xD9, 0xD9, 0xD9}; }
tone check_frame(variant v) { return v == variant::dark ? tone{0x80, 0x80, 0x80} : tone{0x7A, 0x7A, 0x7A}; }
tone check_fill() { return {0x00, 0x71, 0xBC}; }
tone check_mark() { return {0xFF, 0xFF, 0xFF}; }

// Built on the first call and kept for the program's life, so references and the pointers from
// find stay valid. The drawn size is the stored size divided by the scale: 112 / 4 = 28, while the
// arrow and the check box have scale 1. delete_image and close_image use the same drawing.
const std::vector<art_entry>& entries() {
    static const std::vector<art_entry> all = {
        {"search_icon_image", 112, 112, 1, 4, false, search_icon},
        {"picker_icon_image", 72, 72, 1, 4, false, picker_icon},
        {"screenshot_button_image", 112, 448, 4, 4, false, screenshot_button},
        {"export_button_image", 112, 336, 3, 4, false, export_button},
        {"gallery_button_image", 112, 336, 3, 4, false, gallery_button},
        {"settings_button_image", 112, 336, 3, 4, false, settings_button},
        {"logo_image", 112, 336, 3, 4, false, logo},
        {"news_badge_image", 72, 72, 1, 4, true, news_badge},
        {"swap_sides_image", 112, 336, 3, 4, false, swap_sides},
        {"copy_image", 48, 224, 4, 4, false, copy},
        {"delete_image", 42, 126, 3, 4, false, delete_cross},
        {"export_image", 54, 144, 3, 4, false, export_small},
        {"close_image", 42, 126, 3, 4, false, delete_cross},
        {"maximize_image", 40, 120, 3, 4, false, maximize},
        {"restore_image", 44, 132, 3, 4, false, restore},
        {"actual_size_image", 96, 288, 3, 4, false, actual_size},
        {"fit_image", 96, 288, 3, 4, false, fit},
        {"row_remove_image", 72, 216, 3, 4, false, row_remove},
        {"row_clear_image", 72, 144, 2, 4, false, row_clear},
        {"choice_arrow_image", 10, 5, 1, 1, false, choice_arrow},
        {"check_box_image", 14, 28, 2, 1, false, check_box},
    };
    return all;
}

// Compares whole names in table order, case included, and answers null for an unknown name, which
// callers have to check.
const art_entry* find(const std::string& name) {
    for (const art_entry& e : entries()) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

}  // namespace quorix::scheme_art
