/*
 * Draws the banner and icons as RGBA pixels from small inside tests, and packs pictures into an
 * .ico file. The shape builders return functions that tell whether a point lies inside; banner and
 * icon gather them in layers with a colour and an opacity, and paint blends these over a gradient
 * in list order, so a later layer covers an earlier one. assemble_ico stands apart from the
 * drawing: it takes finished pictures, compresses them and writes a directory in front of the
 * data.
 */
#include "installer/wizard/images/installer_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "kdsdk/ui/images/png_writer.h"

namespace installer::art {

namespace {

// Inside test in picture units: (0, 0) top left, (1, 1) bottom right of a square of side 1
// (the banner uses its width as the unit).
using shape = std::function<bool(double, double)>;

struct rgb {
    double r, g, b;
};

// Rounds and then clamps, so 254.6 becomes 255 and a value outside 0 to 255 stops at the nearer
// end instead of wrapping.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

rgb mix(rgb a, rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Projects the point onto the segment and holds t within 0 to 1, so past an end the distance is to
// that end: for (0, 0) to (1, 0), the point (2, 0) gives t = 1 and distance 1. A segment of no
// length counts as a point, which also avoids dividing by zero.
double seg_distance(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The thickness straddles the radius: r 0.11 with t 0.035 covers distances 0.0925 to 0.1275 from
// the centre.
shape ring(double cx, double cy, double r, double t) {
    return [=](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) <= t / 2; };
}
shape disc(double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}
shape stroke(double ax, double ay, double bx, double by, double t) {
    return [=](double x, double y) { return seg_distance(ax, ay, bx, by, x, y) <= t / 2; };
}
shape round_box(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // The point is pulled to the box inset by r, and only in a corner can it then lie more
        // than r away. On the icon's tile (0.05, 0.05) is pulled to (0.22, 0.22), about 0.24 off
        // against r = 0.2, so it is outside. Each side must be at least 2r long, or the clamp
        // bounds cross.
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) <= r;
    };
}
shape any(std::vector<shape> parts) {
    return [parts = std::move(parts)](double x, double y) {
        for (const shape& s : parts)
            if (s(x, y)) return true;
        return false;
    };
}

// The maker's mark: a ring with a tail leaving it at the lower right, around (cx, cy).
shape mark(double cx, double cy, double r) {
    // Joined into one shape so that pixels shared by ring and tail are blended once. The tail
    // starts about 0.64r from the centre, inside the ring's inner edge at 0.83r, and so crosses
    // the band.
    return any(
        {ring(cx, cy, r, r * 0.34), stroke(cx + r * 0.45, cy + r * 0.45, cx + r * 1.15, cy + r * 1.15, r * 0.34)});
}

// Coverage of a pixel from 4 x 4 samples; unit is the length of 1.0 in pixels.
double coverage(int x, int y, double unit, const shape& s) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (s((x + (sx + 0.5) / 4.0) / unit, (y + (sy + 0.5) / 4.0) / unit)) ++hits;
    return hits / 16.0;
}

struct layer {
    shape where;
    rgb colour;
    double opacity;
};

picture paint(int w, int h, bool alpha, double unit, const std::function<rgb(double, double)>& ground,
              const shape& ground_shape, const std::vector<layer>& layers) {
    // Four bytes a pixel even without alpha; the cast comes first so the product is not computed
    // in int.
    picture p{w, h, alpha, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / unit, v = (y + 0.5) / unit;
            rgb c = ground(u, v);
            for (const layer& l : layers) {
                const double a = coverage(x, y, unit, l.where) * l.opacity;
                if (a > 0) c = mix(c, l.colour, a);
            }
            // The ground shape is called only when alpha is wanted, so an opaque picture may pass
            // an empty one; calling an empty std::function would throw.
            const double a = alpha ? coverage(x, y, unit, ground_shape) : 1.0;
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Colour is not multiplied by alpha: an edge pixel keeps its full colour and only
            // px[3] carries the coverage. Fully transparent pixels are zeroed.
            px[0] = a > 0 ? to_byte(c.r) : 0;
            px[1] = a > 0 ? to_byte(c.g) : 0;
            px[2] = a > 0 ? to_byte(c.b) : 0;
            px[3] = to_byte(a * 255.0);
        }
    }
    return p;
}

const rgb deep_purple{46, 16, 78};
const rgb purple{104, 44, 160};
const rgb light{236, 228, 248};
const rgb lilac{190, 150, 236};
const rgb amber{255, 190, 80};

// Low byte first, as the .ico format needs: 256 is written as 0, 1.
void put_u16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

picture banner() {
    // Units of the banner's width: 1.0 across, 1.9375 down.
    auto ground = [](double, double v) { return mix(purple, deep_purple, std::clamp(v / 1.9375, 0.0, 1.0)); };
    std::vector<layer> layers;
    // Three layer cards, stacked and offset, as a compositing program shows them.
    for (int i = 0; i < 3; ++i) {
        // The last card, i = 2, spans 0.28 to 0.84 across and 0.94 to 1.32 down at opacity 0.75,
        // which puts the lens centre (0.66, 1.18) on it.
        const double dx = 0.07 * i, dy = 0.08 * i;
        layers.push_back(
            {round_box(0.14 + dx, 0.78 + dy, 0.70 + dx, 1.16 + dy, 0.04), mix(lilac, light, i / 2.0), 0.35 + 0.2 * i});
    }
    // A search lens over the top card.
    layers.push_back({ring(0.66, 1.18, 0.11, 0.035), light, 1.0});
    layers.push_back({stroke(0.74, 1.26, 0.86, 1.38, 0.05), light, 1.0});
    layers.push_back({disc(0.66, 1.18, 0.03), amber, 1.0});
    // The maker's mark at the top.
    layers.push_back({mark(0.5, 0.36, 0.16), light, 1.0});
    layers.push_back({disc(0.5, 0.36, 0.04), amber, 1.0});
    // A thin rule below the artwork.
    layers.push_back({stroke(0.2, 1.62, 0.8, 1.62, 0.008), lilac, 0.8});
    return paint(320, 620, false, 320.0, ground, nullptr, layers);
}

picture icon(int size) {
    auto ground = [](double, double v) { return mix(purple, deep_purple, std::clamp(v, 0.0, 1.0)); };
    const shape tile = round_box(0.02, 0.02, 0.98, 0.98, 0.2);
    // Small sizes get a heavier mark so it stays readable.
    const double r = size <= 24 ? 0.27 : 0.25;
    const std::vector<layer> layers{{mark(0.45, 0.45, r), light, 1.0}, {disc(0.45, 0.45, r * 0.28), amber, 1.0}};
    return paint(size, size, true, size, ground, tile, layers);
}

const std::vector<int>& icon_sizes() {
    static const std::vector<int> sizes{16, 20, 24, 32, 48, 64, 256};
    return sizes;
}

std::vector<std::uint8_t> assemble_ico(const std::vector<picture>& pictures) {
    std::vector<std::vector<std::uint8_t>> pngs;
    for (const picture& p : pictures) {
        pngs.push_back(kdsdk::ui::encode_png(p.width, p.height, p.has_alpha, p.rgba.data()));
        // One bad picture rejects the whole set, so callers get either a full file or an empty
        // vector.
        if (pngs.back().empty() || p.width != p.height || p.width > 256) return {};
    }
    std::vector<std::uint8_t> out;
    put_u16(out, 0);  // reserved
    put_u16(out, 1);  // icon
    put_u16(out, static_cast<unsigned>(pngs.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per picture, at 118 for
    // seven pictures; each entry then moves the offset on by its PNG's size.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const int side = pictures[i].width;
        // The side has one byte in the entry, and 0 stands for 256.
        out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
        out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
        out.push_back(0);  // no palette
        out.push_back(0);
        put_u16(out, 1);   // planes
        put_u16(out, 32);  // bits per pixel
        put_u32(out, static_cast<std::uint32_t>(pngs[i].size()));
        put_u32(out, offset);
        offset += static_cast<std::uint32_t>(pngs[i].size());
    }
    // The data must follow in the order of the entries, since their offsets were summed in that
    // order.
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return out;
}

}  // namespace installer::art
