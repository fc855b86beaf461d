/*
 * Keeps windows, drawing, bitmaps, text composition and popup menus in memory, so that a program's
 * user interface can run without a screen and its state can be inspected. Input, timer ticks,
 * close requests, tasks and quits wait as messages in the platform's queue; dispatch_all drains
 * it, while pump_message takes one message per call for a modal loop. Input goes on to the target
 * window's owner, invalidated areas collect in the window, and paint sends their union to the
 * owner's drawing code. Windows refer to the platform and unregister from it in their destructor,
 * so the platform must outlive them. Rectangles arrive in 96-DPI units and are stored in device
 * pixels.
 */
#include "kdsdk/ui/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/headless/png_reader.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui::headless {

namespace {

// The system's MulDiv: the product over the divisor, rounded half away from zero.
int mul_div(int v, int num, int den) {
    if (den == 0) return -1;
    // The product is formed in 64 bits, because two ints can overflow 32 bits before the division
    // brings the value down. With v = 15, num = 144, den = 96: 2160 + 48 = 2208, and 2208 / 96
    // gives 23 for the exact 22.5.
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

// All four values are passed whatever the format uses; printf ignores surplus arguments, so
// shorter formats work. The conversions must take doubles, and text beyond 159 characters is cut
// off by snprintf.
std::string str(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

std::string rect_text(const char* what, const ivec4& r) {
    return std::string(what) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h);
}

// UTF-16 units of each code point of a UTF-8 text (1, or 2 for a surrogate pair).
std::vector<int> utf16_units(std::string_view utf8) {
    std::vector<int> units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The length comes from the lead byte alone. A stray continuation byte (0x80 to 0xBF)
        // counts as one character of one unit, so malformed text still moves the loop forward.
        std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        units.push_back(len == 4 ? 2 : 1);
        // The step is capped at the bytes left, so a sequence cut off at the end of the text
        // finishes the loop exactly at size().
        i += std::min(len, utf8.size() - i);
    }
    return units;
}

// In device pixels and independent of the monitors list and the DPI; center_window is its user.
constexpr ivec4 work_area{0, 0, 1920, 1080};

}  // namespace

// ---------------------------------------------------------------- window

headless_window::~headless_window() {
    // Gives the focus back to the parent and enables it, for non-modal windows too. parent_ is a
    // plain pointer, so the parent must still exist here. Forgetting comes last and removes the
    // timers and queued messages that point at this window.
    if (created_) release_owner();
    platform_.forget(this);
}

int headless_window::to_device_x(int v) const { return mul_div(v, dpi_x_, 96); }
int headless_window::to_device_y(int v) const { return mul_div(v, dpi_y_, 96); }

// The parent must be a headless_window, as the cast is unchecked. No resized event is raised for
// the initial size.
void headless_window::create(native_window* parent, window* owner, const ivec4& rect, std::uint16_t flags) {
    parent_ = static_cast<headless_window*>(parent);
    owner_ = owner;
    flags_ = flags;
    // The DPI is copied before the conversions below need it, and a later set_screen_dpi leaves
    // this window as it is. At 144 DPI a width of 100 is stored as 150.
    dpi_x_ = platform_.dpi_.x;
    dpi_y_ = platform_.dpi_.y;
    device_ = {to_device_x(rect.x), to_device_y(rect.y), to_device_x(rect.w), to_device_y(rect.h)};
    created_ = true;
}

void headless_window::set_rect(const ivec4& rect) {
    maximized = false;
    const ivec4 old = device_;
    device_ = {to_device_x(rect.x), to_device_y(rect.y), to_device_x(rect.w), to_device_y(rect.h)};
    // Sizes are compared in device pixels, so a pure move raises no event. The new rectangle is
    // already stored when the owner is told, so a handler that asks for the client rectangle sees
    // the new size.
    if (created_ && owner_ && (old.w != device_.w || old.h != device_.h)) {
        // As the system's size message: device size converted back to 96-DPI units.
        owner_->process_event(event_type::resized,
                              pack_point({mul_div(device_.w, 96, dpi_x_), mul_div(device_.h, 96, dpi_y_)}));
    }
}

ivec4 headless_window::get_client_rect() const {
    // Mixed units: the position stays in screen device pixels, while the width and height go back
    // to 96-DPI units. At 144 DPI a width of 101 is stored as 152 and comes back as 101.
    return {device_.x, device_.y, mul_div(device_.w, 96, dpi_x_), mul_div(device_.h, 96, dpi_y_)};
}

// Takes device pixels unscaled and raises no event, since the size does not change.
void headless_window::move_frame_to(_vec2<int> device_top_left) {
    maximized = false;
    device_.x = device_top_left.x;
    device_.y = device_top_left.y;
}

void headless_window::attach_system_window(void* handle) {
    system_handle_ = handle;
    attached_ = true;
}

void headless_window::center_window() {
    // Centres over the parent's rectangle if there is one, but the limits below use the work area
    // in both cases.
    const ivec4 area = parent_ ? parent_->device_ : work_area;
    const int right = area.x + area.w, bottom = area.y + area.h;
    int x = area.x + (right - device_.w - area.x) / 2;
    int y = area.y + (bottom - device_.h - area.y) / 2;
    // The right and bottom limits come first so that the left and top ones have the last word. A
    // 2000 pixel wide window without a parent starts at -40, is pushed to -80 by this line and
    // ends at 1, with its left edge visible.
    if (x + device_.w > work_area.x + work_area.w) x = work_area.x + work_area.w - device_.w;
    if (x < work_area.x) x = work_area.x + 1;
    if (y + device_.h > work_area.y + work_area.h) y = work_area.y + work_area.h - device_.h;
    if (y < work_area.y) y = work_area.y + 1;
    device_.x = x;
    device_.y = y;
}

void headless_window::show(bool visible) {
    shown_ = visible;
    visible_ = visible;
    active_ = visible;
    if (visible) {
        // Focus and visibility are set before painting, because paint returns at once for an
        // invisible window and drawing code may look at the focus. Areas invalidated while hidden
        // are painted now.
        platform_.focused_window = this;
        paint();
    } else if (platform_.focused_window == this) {
        platform_.focused_window = nullptr;
    }
}

// Paints like show(true) but leaves active_ and the platform's focused window untouched.
void headless_window::show_no_focus() {
    shown_ = true;
    visible_ = true;
    paint();
}

void headless_window::begin_modal() {
    // Blocks the parent until release_owner enables it again, through end_modal or the destructor.
    if (parent_) parent_->enabled_ = false;
    if (!visible_) {
        visible_ = true;
        paint();
    }
    modal_ = true;
}

void headless_window::end_modal() {
    modal_ = false;
    release_owner();
    visible_ = false;
}

// Does not check whether the window was modal: with a parent set, calling it moves the focus
// there. Calling it twice, by end_modal and then the destructor, repeats the same assignments.
void headless_window::release_owner() {
    if (!parent_) return;
    parent_->enabled_ = true;
    platform_.focused_window = parent_;
}

void headless_window::update_rect(const ivec4& ltrb) {
    // Here x, y, w, h mean left, top, right, bottom. Empty or inverted areas such as 10 10 10 40
    // are dropped, so pending_ being non-empty means that there is something to paint.
    if (ltrb.w > ltrb.x && ltrb.h > ltrb.y) pending_.push_back(ltrb);
}

void headless_window::flush_updates() { paint(); }

void headless_window::paint() {
    // Returning before the list is touched keeps the areas for a later paint, for example once the
    // window is shown.
    if (!visible_ || pending_.empty() || !owner_) return;
    ivec4 u = pending_.front();
    for (const ivec4& r : pending_) {
        // The result is the bounding box: 0 0 10 10 and 50 50 60 60 give 0 0 60 60, including the
        // untouched space between them.
        u = {std::min(u.x, r.x), std::min(u.y, r.y), std::max(u.w, r.w), std::max(u.h, r.h)};
    }
    // Cleared before drawing, so that areas invalidated by the drawing code itself survive for the
    // next paint instead of being wiped afterwards.
    pending_.clear();
    ++paints_;
    owner_->process_draw(&owner_->root(), u);
}

_vec2<int> headless_window::screen_to_client(_vec2<int> screen) const {
    // Both points are in device pixels; there is no conversion to 96-DPI units here.
    return {screen.x - device_.x, screen.y - device_.y};
}

void headless_window::start_system_timer(std::uint32_t native_id, std::uint32_t interval_ms) {
    auto& timers = platform_.timers_;
    // Starting a running id replaces its timer, so each window and id pair has at most one entry
    // and the period counts afresh from now.
    std::erase_if(timers,
                  [&](const platform::system_timer& t) { return t.target == this && t.native_id == native_id; });
    // An interval of 0 would leave due unchanged after a tick, and advance_time would then never
    // get past it.
    const std::uint32_t interval = std::max<std::uint32_t>(interval_ms, 1);
    timers.push_back({this, native_id, interval, platform_.now_ + interval});
}

void headless_window::stop_system_timer(std::uint32_t native_id) {
    std::erase_if(platform_.timers_,
                  [&](const platform::system_timer& t) { return t.target == this && t.native_id == native_id; });
}

// ---------------------------------------------------------------- drawer

void headless_drawer::set_brush_color(const vec4& c) { brush_colour = c; }

void headless_drawer::set_pen_color(const vec4& c, float width) {
    pen_colour = c;
    pen_width = width;
}

// Pen style and aliasing are not recorded, so they leave no trace in the log.
void headless_drawer::set_pen_style(pen_style, draw_aliasing) {}

void headless_drawer::set_text_color(const vec4& c) { text_colour = c; }

void headless_drawer::set_text_font(std::string_view family, float size, font_weight w, font_style, bool,
                                    draw_aliasing) {
    font_family = family;
    font_size = size;
    weight = w;
}

void headless_drawer::set_text_format(text_align a, text_valign v) {
    align = a;
    valign = v;
}

void headless_drawer::draw_rect(const ivec4& rect) {
    log.push_back(rect_text("rect", rect) +
                  str(" %g %g %g %g", brush_colour.r, brush_colour.g, brush_colour.b, brush_colour.a));
}

void headless_drawer::draw_rect_border(const ivec4& rect) {
    // The outline is inset by half the pen so that the stroke lies inside the rectangle: 0 0 10 10
    // with a pen of width 1 logs 0.5 0.5 9.5 9.5.
    const float half = pen_width / 2;
    log.push_back(
        str("frame %g %g %g %g", rect.x + half, rect.y + half, rect.x + rect.w - half, rect.y + rect.h - half) +
        str(" %g %g %g %g", pen_colour.r, pen_colour.g, pen_colour.b, pen_colour.a));
}

void headless_drawer::draw_line(_vec2<int> from, _vec2<int> to) {
    const float half = pen_width / 2;
    // Keeps just the fraction of half the pen width, so odd widths (1 or 3) shift the line by 0.5
    // onto pixel centres and even widths (2) do not shift it.
    const float d = half - std::floor(half);
    log.push_back(str("line %g %g %g %g", from.x + d, from.y + d, to.x + d, to.y + d));
}

void headless_drawer::draw_gradient(const ivec4& rect, const vec4&, const vec4&) {
    log.push_back(rect_text("gradient", rect));
}

void headless_drawer::draw_image(_vec2<int> at, native_bitmap& image) {
    // A scale of zero or less counts as 1, which avoids dividing by it. A 100 pixel image at scale
    // 2 is logged 50 wide.
    const float s = image.scale() > 0 ? image.scale() : 1.0f;
    const _vec2<int> px = image.pixel_size();
    log.push_back(rect_text("image", {at.x, at.y, static_cast<int>(px.x / s), static_cast<int>(px.y / s)}));
}

void headless_drawer::draw_image(const ivec4& rect, native_bitmap& image, bool stretch) {
    if (stretch) {
        log.push_back(rect_text("image", rect));
        return;
    }
    const float s = image.scale() > 0 ? image.scale() : 1.0f;
    const float nw = std::trunc(image.pixel_size().x / s), nh = std::trunc(image.pixel_size().y / s);
    // A one-pixel image at scale 2 truncates to 0; leaving here avoids a division by zero below,
    // and nothing is logged.
    if (nw <= 0 || nh <= 0) return;
    // The smaller ratio fits the whole image and keeps its proportions. A 200 x 200 image in a 100
    // x 50 rectangle gets f = 0.25, is drawn 50 x 50 and is centred with 25 free on the left.
    const float f = std::min(rect.w / nw, rect.h / nh);
    const int dw = static_cast<int>(nw * f), dh = static_cast<int>(nh * f);
    log.push_back(rect_text("image", {rect.x + (rect.w - dw) / 2, rect.y + (rect.h - dh) / 2, dw, dh}));
}

void headless_drawer::draw_image(_vec2<int> at, native_bitmap&, const ivec4& source) {
    log.push_back(rect_text("image", {at.x, at.y, source.w, source.h}) + rect_text(" from", source));
}

void headless_drawer::draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>&) {
    log.push_back(rect_text("text", rect) + " " + std::string(utf8));
}

_vec2<int> headless_drawer::calc_text_size(std::string_view utf8, _vec2<int> maximum,
                                           const std::vector<text_full_format>&) {
    const float adv = advance(font_size);
    const float max_w = maximum.x > 0 ? static_cast<float>(maximum.x) : std::numeric_limits<float>::max();
    // Greedy wrapping at spaces: a word that does not fit on a started line begins a new one.
    float widest = 0, line = 0;
    int lines = 1;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t end = utf8.find(' ', i);
        if (end == std::string_view::npos) end = utf8.size();
        int units = 0;
        for (int u : utf16_units(utf8.substr(i, end - i))) units += u;
        const float word = units * adv;
        // The line > 0 test lets a word wider than the limit stay on a line of its own; it is not
        // split, and no empty line is put before it.
        if (line > 0 && line + word > max_w) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += word;
        if (end < utf8.size()) line += adv;  // the space, trailing spaces included
        // Steps over the space. After the last word this is size() + 1, which ends the loop.
        i = end + 1;
    }
    widest = std::max(widest, line);
    return {static_cast<int>(widest + 1), static_cast<int>(lines * line_height(font_size) + 1)};
}

void headless_drawer::draw_text_clipped(const ivec4& layout, const ivec4& clip, std::string_view utf8) {
    log.push_back(rect_text("clipped_text", layout) + rect_text(" clip", clip) + " " + std::string(utf8));
}

// Returns steps, not running sums: a leading 0 and then one entry per UTF-16 unit. The second half
// of a surrogate pair gets 0, since the caret cannot stop inside the pair. At size 12 a letter
// followed by an emoji gives 0, 6, 6, 0.
std::vector<float> headless_drawer::get_caret_positions(std::string_view utf8) {
    std::vector<float> out{0.0f};
    for (int units : utf16_units(utf8)) {
        out.push_back(advance(font_size));
        if (units == 2) out.push_back(0.0f);
    }
    return out;
}

void headless_drawer::draw_shadow(const ivec4& rect, _vec2<int> off, std::uint32_t size) {
    log.push_back(rect_text("shadow", rect) + " " + std::to_string(off.x) + " " + std::to_string(off.y) + " " +
                  std::to_string(size));
}

void headless_drawer::start_draw(widget& w, const ivec4& update_ltrb) {
    // An empty stack marks the outermost call, which opens the paint and resets the translation.
    // Nested calls add their widget's position, so a child at 8 4 in a root at 0 0 logs 8 4; their
    // update area is not logged.
    if (draw_stack.empty()) {
        offset = {0, 0};
        ++paints_begun;
        log.push_back(rect_text("begin_paint", update_ltrb));
    }
    draw_stack.push_back(&w);
    offset.x += w.rect().x;
    offset.y += w.rect().y;
    log.push_back("start " + w.name() + " " + std::to_string(offset.x) + " " + std::to_string(offset.y));
}

void headless_drawer::end_draw() {
    if (draw_stack.empty()) throw kd_exception("end_draw without start_draw");
    widget* w = draw_stack.back();
    // Subtracts what start_draw added, reading the rectangle again. The widget must therefore not
    // move, or be destroyed, between the two calls.
    offset.x -= w->rect().x;
    offset.y -= w->rect().y;
    draw_stack.pop_back();
    log.push_back("end " + w->name());
    if (draw_stack.empty()) log.push_back("end_paint");
}

// ---------------------------------------------------------------- bitmap

namespace {
std::vector<std::uint8_t> to_premultiplied_bgra(const decoded_png& png) {
    std::vector<std::uint8_t> out(png.rgba.size());
    for (std::size_t i = 0; i < png.rgba.size(); i += 4) {
        const unsigned a = png.rgba[i + 3];
        // Swaps red and blue and multiplies by alpha; adding 127 rounds to the nearest value. A
        // channel of 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
        out[i + 0] = static_cast<std::uint8_t>((png.rgba[i + 2] * a + 127) / 255);
        out[i + 1] = static_cast<std::uint8_t>((png.rgba[i + 1] * a + 127) / 255);
        out[i + 2] = static_cast<std::uint8_t>((png.rgba[i + 0] * a + 127) / 255);
        out[i + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> read_file(const file_path& path) {
    std::ifstream in(std::filesystem::path(path.native()), std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator stop the line from being read as a function
    // declaration. An empty file gives an empty vector, not nullopt.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}
}  // namespace

void headless_bitmap::create(_vec2<int> size, int format) {
    pixels_.clear();
    // The old pixels are already gone at this point, so after a refused size lock_pixels and
    // scale_to throw.
    if (size.x <= 0 || size.y <= 0 || size.x > 16384 || size.y > 16384) return;
    pixels_.assign(static_cast<std::size_t>(size.x) * size.y * 4, 0);
    size_ = size;
    // Bitmaps created for PNG hold straight alpha, others premultiplied; encode_png_to_memory
    // depends on this flag to convert correctly.
    premultiplied_ = format != image_format_png;
    loaded_ = true;
}

bool headless_bitmap::load_image(const std::uint8_t* data, std::size_t size, float scale) {
    auto png = decode_png(data, size);
    // Nothing has been changed yet, so a failed decode keeps the previous image.
    if (!png) return false;
    pixels_ = to_premultiplied_bgra(*png);
    size_ = {png->width, png->height};
    scale_ = scale;
    premultiplied_ = true;
    loaded_ = true;
    return true;
}

bool headless_bitmap::load_image(const file_path& path) {
    auto bytes = read_file(path);
    return bytes && load_image(bytes->data(), bytes->size(), 1.0f);
}

// Only the flags are reset; the buffer and size stay. Encoding and copying to the clipboard check
// loaded_ and refuse from then on.
void headless_bitmap::unload() { loaded_ = locked_ = modified_ = false; }

pixel_lock headless_bitmap::lock_pixels() {
    if (pixels_.empty()) throw kd_exception("unable to lock the bitmap data");
    locked_ = true;
    // The lock points straight into pixels_, with rows of width * 4 bytes and no padding. create,
    // load_image and scale_to replace the buffer, so the pointer must not be used after them.
    return {static_cast<std::uint32_t>(pixels_.size()),
            static_cast<std::uint32_t>(size_.x * 4),
            32,
            pixels_.data(),
            size_.x,
            size_.y};
}

void headless_bitmap::unlock_pixels(const pixel_lock&) {
    locked_ = false;
    modified_ = true;
}

std::vector<std::uint8_t> headless_bitmap::encode_png_to_memory() {
    if (!loaded_ || pixels_.empty()) return {};
    // Straight RGBA: premultiplied values written as straight would darken soft edges.
    std::vector<std::uint8_t> rgba(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        const unsigned a = pixels_[i + 3];
        auto straight = [&](unsigned v) -> std::uint8_t {
            if (!premultiplied_) return static_cast<std::uint8_t>(v);
            // Undoes the multiplication with rounding: 100 at alpha 128 gives (25500 + 64) / 128 =
            // 199, so an original 200 can come back one off. Alpha 0 yields 0 to avoid dividing by
            // it, and the cap catches colour values larger than their alpha.
            return a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
        };
        rgba[i + 0] = straight(pixels_[i + 2]);
        rgba[i + 1] = straight(pixels_[i + 1]);
        rgba[i + 2] = straight(pixels_[i + 0]);
        rgba[i + 3] = static_cast<std::uint8_t>(a);
    }
    return encode_png(size_.x, size_.y, true, rgba.data());
}

bool headless_bitmap::save_to_file(const file_path& path, int format) {
    if (format != image_format_png) return false;
    // Encoding comes before the file is opened, so a bitmap without pixels does not truncate an
    // existing file.
    const auto bytes = encode_png_to_memory();
    if (bytes.empty()) return false;
    std::ofstream out(std::filesystem::path(path.native()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void headless_bitmap::scale_to(_vec2<int> size) {
    if (pixels_.empty() || size.x <= 0 || size.y <= 0 || size.x > 16384 || size.y > 16384) {
        throw kd_exception("unable to create a bitmap from the format converter");
    }
    const int sw = size_.x, sh = size_.y;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size.x) * size.y * 4);
    for (int y = 0; y < size.y; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * sh / size.y);
        // Each target row covers the source rows y0 up to but excluding y1. Shrinking 5 rows to 2
        // gives 0-2 and 2-5; enlarging 2 to 4 would give empty ranges, so at least one row is
        // taken and n below cannot be 0. As y0 stays below sh, that extra row is still inside the
        // image. Columns work the same way.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * sh / size.y));
        for (int x = 0; x < size.x; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * sw / size.x);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * sw / size.x));
            unsigned long long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = &pixels_[(static_cast<std::size_t>(sy) * sw + x0) * 4];
                for (int sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
                }
            }
            const unsigned long long n = static_cast<unsigned long long>(y1 - y0) * (x1 - x0);
            std::uint8_t* to = &out[(static_cast<std::size_t>(y) * size.x + x) * 4];
            // Adding n / 2 rounds the mean to the nearest value: 10, 11, 11, 11 sum to 43, and (43
            // + 2) / 4 = 11.
            for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    pixels_ = std::move(out);
    size_ = size;
}

bool headless_bitmap::copy_to_clipboard() {
    if (!loaded_ || platform_.clipboard_unavailable) return false;
    // Stores a copy of the pixels as they are now, so later edits to the bitmap do not reach the
    // clipboard.
    platform_.clipboard_image = platform::clip_image{size_, pixels_};
    return true;
}

// ---------------------------------------------------------------- input method

void headless_ime::end_composition() {
    // Without a running composition no event is raised, so ending twice notifies the owner once.
    // The text composed so far is kept.
    if (!composing_) return;
    composing_ = false;
    cursor_ = static_cast<int>(composition_.size());
    if (window* w = target_.owner()) w->process_event(event_type::ime_composition, 2);
}

void headless_ime::start_composition(std::uint16_t language_id) {
    language_ = language_id;
    composing_ = true;
    composition_.clear();
    cursor_ = 0;
    // The event parameter gives the stage: 0 for start, 1 for an update, 2 for the end. In each of
    // these methods the state is written before the event, because the owner's handler may read it
    // back.
    if (window* w = target_.owner()) w->process_event(event_type::ime_composition, 0);
}

void headless_ime::update_composition(std::u16string text, int cursor) {
    composition_ = std::move(text);
    cursor_ = cursor;
    if (window* w = target_.owner()) w->process_event(event_type::ime_composition, 1);
}

// Unlike end_composition, it replaces the text with the given result and raises the end event even
// when nothing is being composed.
void headless_ime::finish_composition(std::u16string result) {
    composition_ = std::move(result);
    cursor_ = static_cast<int>(composition_.size());
    composing_ = false;
    if (window* w = target_.owner()) w->process_event(event_type::ime_composition, 2);
}

// ---------------------------------------------------------------- menu

const menu_item_record* headless_menu::find(int id) const {
    for (const auto& item : items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

void headless_menu::add_item(int id, int parent_id, std::string_view utf8) {
    // A parent must be added before its children; an unknown parent id puts the item at the top
    // level with -1.
    items.push_back({id, find(parent_id) ? parent_id : -1, std::string(utf8)});
}

void headless_menu::add_separator(int id) { items.push_back({id, -1, "", true}); }

void headless_menu::enable_item(int id, bool enabled) {
    for (auto& item : items) {
        if (item.id == id) item.enabled = enabled;
    }
}

void headless_menu::check_item(int id) {
    for (auto& item : items) {
        // Checking an item also enables it, even after enable_item disabled it.
        if (item.id == id) item.checked = item.enabled = true;
    }
}

int headless_menu::show(native_window&, _vec2<int> screen) {
    ++platform_.menus_shown;
    platform_.last_menu_position = screen;
    if (platform_.menu_answers.empty()) return -1;
    const int answer = platform_.menu_answers.front();
    // The answer is used up even if the checks below reject it, so the next show gets the next
    // one.
    platform_.menu_answers.pop_front();
    // Greyed items, separators and submenu holders cannot be chosen.
    const menu_item_record* item = find(answer);
    if (!item || item->separator || !item->enabled) return -1;
    for (const auto& other : items) {
        if (other.parent_id == answer) return -1;
    }
    return answer;
}

// ---------------------------------------------------------------- platform

platform::platform() : previous_(set_platform(this)) {}

platform::~platform() {
    // Restores the previous platform only while this one is still installed; one installed later
    // is left in place.
    if (installed_platform() == this) set_platform(previous_);
}

std::unique_ptr<native_window> platform::make_window() {
    auto w = std::make_unique<headless_window>(*this);
    // The caller owns the window. The list keeps a plain pointer, which forget removes when the
    // window is destroyed.
    windows.push_back(w.get());
    return w;
}

std::unique_ptr<native_drawer> platform::make_drawer(native_window& target) {
    return std::make_unique<headless_drawer>(static_cast<headless_window&>(target));
}

std::unique_ptr<native_ime> platform::make_ime(native_window& target) {
    return std::make_unique<headless_ime>(static_cast<headless_window&>(target));
}

std::unique_ptr<native_bitmap> platform::make_bitmap() { return std::make_unique<headless_bitmap>(*this); }

std::unique_ptr<native_menu> platform::make_menu() { return std::make_unique<headless_menu>(*this); }

bool platform::set_clipboard_text(std::u16string_view text) {
    if (clipboard_unavailable) return false;
    clipboard_text = std::u16string(text);
    return true;
}

std::optional<std::u16string> platform::get_clipboard_text() {
    if (clipboard_unavailable) return std::nullopt;
    return clipboard_text;
}

ivec4 platform::monitor_rect(const ivec4& r) {
    const ivec4* best = nullptr;
    long long best_overlap = 0;
    long long best_distance = 0;
    for (const ivec4& m : monitors) {
        const long long ox = std::max(0, std::min(r.x + r.w, m.x + m.w) - std::max(r.x, m.x));
        const long long oy = std::max(0, std::min(r.y + r.h, m.y + m.h) - std::max(r.y, m.y));
        // The gap along one axis, or 0 where the two ranges meet or overlap; the squared sum
        // orders distances without a square root.
        const long long dx = std::max({0, m.x - (r.x + r.w), r.x - (m.x + m.w)});
        const long long dy = std::max({0, m.y - (r.y + r.h), r.y - (m.y + m.h)});
        const long long overlap = ox * oy, distance = dx * dx + dy * dy;
        // The first monitor is the starting choice, and the strict comparisons let the earlier one
        // win ties. Distance matters only while neither has any overlap. With monitors 0 0 1920
        // 1080 and 1920 0 1280 1024, the rectangle 1800 0 400 100 overlaps 12000 and 28000 pixels,
        // so the second wins.
        if (!best || overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
            best = &m;
            best_overlap = overlap;
            best_distance = distance;
        }
    }
    return best ? *best : ivec4{};
}

headless_window& platform::native_of(window& w) { return static_cast<headless_window&>(w.native()); }

void platform::place_cursor(window& w, _vec2<int> client) {
    const headless_window& hw = native_of(w);
    // Scales the client point by the window's own DPI and adds its origin: at 144 DPI, x = 10 in a
    // window at 100 puts the pointer at 115.
    cursor_ = {hw.device_rect().x + mul_div(client.x, hw.dpi_x(), 96),
               hw.device_rect().y + mul_div(client.y, hw.dpi_y(), 96)};
}

void platform::post_event(window& w, event_type type, std::uint64_t parameter) {
    message m;
    m.target = &native_of(w);
    m.what = message::input;
    m.type = type;
    m.parameter = parameter;
    post(std::move(m));
}

void platform::post_mouse_move(window& w, _vec2<int> client) {
    // The pointer moves when the task's turn comes, not at posting time, so several queued moves
    // each meet their own position. Naming the window as target lets forget drop the task, which
    // holds w by reference.
    post_window_task(&native_of(w), [this, &w, client] { place_cursor(w, client); });
    post_event(w, event_type::mouse_move);
}

void platform::post_mouse_down(window& w, _vec2<int> client, int button) {
    post_window_task(&native_of(w), [this, &w, client] { place_cursor(w, client); });
    post_event(w, event_type::mouse_down, static_cast<std::uint64_t>(button));
}

void platform::post_mouse_up(window& w, _vec2<int> client, int button) {
    post_window_task(&native_of(w), [this, &w, client] { place_cursor(w, client); });
    post_event(w, event_type::mouse_up, static_cast<std::uint64_t>(button));
}

void platform::post_double_click(window& w, _vec2<int> client, int button) {
    headless_window* hw = &native_of(w);
    // Move and click share one task, because a double click goes through the window's double_click
    // and not through an input message.
    post_window_task(hw, [this, &w, hw, client, button] {
        place_cursor(w, client);
        hw->double_click(static_cast<std::uint64_t>(button));
    });
}

void platform::post_wheel(window& w, _vec2<int> client, double distance) {
    post_window_task(&native_of(w), [this, &w, client] { place_cursor(w, client); });
    post_event(w, event_type::mouse_wheel, pack_double(distance));
}

void platform::post_key(window& w, int virtual_key, std::uint32_t key_data) {
    const auto vk = static_cast<std::uint32_t>(virtual_key);
    post_event(w, event_type::key_down, vk);
    // The key sits in the low 32 bits and the key data in the high ones: key 0x41 with data 1
    // gives 0x100000041. Widening before the shift is required, as shifting a 32-bit value by 32
    // is undefined.
    post_event(w, event_type::key_down_raw, vk | (std::uint64_t{key_data} << 32));
    post_event(w, event_type::key_up, vk);
}

std::string platform::key_name(std::uint32_t key_data) {
    auto it = key_names.find(key_data);
    return it == key_names.end() ? std::string() : it->second;
}

void platform::post_char(window& w, char16_t unit) { post_event(w, event_type::char_input, unit); }

void platform::post_close(window& w) {
    message m;
    m.target = &native_of(w);
    m.what = message::close_request;
    post(std::move(m));
}

// With no target window, the task stays queued whichever window is destroyed.
void platform::post_task(std::function<void()> task) { post_window_task(nullptr, std::move(task)); }

void platform::post_window_task(headless_window* target, std::function<void()> task) {
    message m;
    m.target = target;
    m.what = message::task;
    m.run = std::move(task);
    post(std::move(m));
}

void platform::post_quit() {
    message m;
    m.what = message::quit;
    post(std::move(m));
}

void platform::dispatch(message& m, native_ime* ime) {
    switch (m.what) {
    case message::input:
        // Only pump_message can pass an input method; dispatch_all passes null, so last_key is not
        // recorded there. The key still reaches the window below.
        if (m.type == event_type::key_down && ime && ime->composing()) {
            if (auto* h = dynamic_cast<headless_ime*>(ime)) h->last_key = m.parameter;
        }
        if (m.target && m.target->owner()) m.target->owner()->process_event(m.type, m.parameter);
        break;
    case message::tick:
        if (m.target) m.target->process_timer_event(m.timer_id);
        break;
    case message::close_request:
        if (m.target) m.target->close(false);
        break;
    case message::task:
        if (m.run) m.run();
        break;
    case message::quit: quit_posted_ = true; break;
    }
}

bool platform::paint_pending() {
    bool painted = false;
    // Painting can create or destroy windows, so the loop runs over a copy and looks each pointer
    // up in the current list before using it.
    const std::vector<headless_window*> live = windows;
    for (headless_window* w : live) {
        if (std::find(windows.begin(), windows.end(), w) == windows.end()) continue;
        if (w->visible() && !w->pending_updates().empty()) {
            w->paint();
            painted = true;
        }
    }
    return painted;
}

void platform::dispatch_all() {
    do {
        while (!queue_.empty()) {
            // The message leaves the queue before it runs, because its handler may post more, pump
            // a nested loop or destroy a window, and each of these changes the queue.
            message m = std::move(queue_.front());
            queue_.pop_front();
            dispatch(m, nullptr);
        }
    } while (paint_pending() || !queue_.empty());
}

bool platform::pump_message(native_ime* ime) {
    // Queued messages go first, then painting, then a quit already posted. An error is raised only
    // when none of these can make progress.
    if (queue_.empty()) {
        if (paint_pending()) return true;
        if (quit_posted_) return false;
        throw kd_exception("headless: a modal loop waits on an empty message queue");
    }
    message m = std::move(queue_.front());
    queue_.pop_front();
    if (m.what == message::quit) {
        // Stays posted for the loop outside.
        quit_posted_ = true;
        return false;
    }
    dispatch(m, ime);
    return true;
}

void platform::advance_time(std::uint32_t ms) {
    const std::uint64_t end = now_ + ms;
    for (;;) {
        // The search starts again after each tick, since handlers may start or stop timers and so
        // invalidate the iterator. Of timers due at the same time, the one started first ticks
        // first.
        auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](const system_timer& a, const system_timer& b) { return a.due < b.due; });
        if (next == timers_.end() || next->due > end) break;
        // The clock and the next due time are set before the tick is dispatched: a timer started
        // by the handler counts from this moment, and next may dangle afterwards. With a 100 ms
        // timer started at 0, advancing by 250 ticks at 100 and 200 and leaves the clock at 250. A
        // timer due exactly at the end still ticks.
        now_ = next->due;
        next->due += next->interval;
        message m;
        m.target = next->target;
        m.what = message::tick;
        m.timer_id = next->native_id;
        post(std::move(m));
        dispatch_all();
    }
    now_ = end;
}

bool platform::timer_running(const native_window& w, std::uint32_t native_id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const system_timer& t) { return t.target == &w && t.native_id == native_id; });
}

std::uint32_t platform::timer_interval(const native_window& w, std::uint32_t native_id) const {
    for (const auto& t : timers_) {
        if (t.target == &w && t.native_id == native_id) return t.interval;
    }
    // 0 means not running; it cannot be confused with a real interval, as those are at least 1.
    return 0;
}

void platform::forget(headless_window* w) {
    std::erase(windows, w);
    std::erase_if(timers_, [w](const system_timer& t) { return t.target == w; });
    // Together with the timers, queued messages for the window go too, so dispatch does not meet a
    // destroyed target. Messages without a target stay.
    std::erase_if(queue_, [w](const message& m) { return m.target == w; });
    if (focused_window == w) focused_window = nullptr;
}

}  // namespace kdsdk::ui::headless
