/*
 * Keeps a thumb and a panel's position in step, with the panel's own coordinate as the source of
 * truth. Input handlers do not set value_ themselves: they move the panel through place_panel, and
 * the panel's moved event leads to update_bar, which derives value_, range_, ratio_ and the thumb
 * rectangle from the panel and its parent. Those results in turn drive the next input, since drags
 * and page clicks divide by ratio_ and moves are clamped to range_. value_changed is fired
 * separately by the methods that take a request, so a plain set_value moves the panel without it.
 */
#include "kdsdk/ui/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// Wheel distances and divisions by a small ratio can leave the int range (or be NaN when the
// platform hands over garbage); such values saturate instead of being undefined.
int to_int(double v) {
    // NaN must go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it. A distance of 1e12 ends as 2147483647.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Callers negate or add in 64 bits before clamping, so a coordinate at the edge of the int range
// cannot overflow on the way. lo must not exceed hi.
int clamp_to(std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); }

}  // namespace

// Only the created event is watched here; the remaining handlers and the first layout wait for
// on_create.
scroll_bar::scroll_bar(scroll_type type, bool has_buttons) : type_(type), has_buttons_(has_buttons) {
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

scroll_bar::~scroll_bar() = default;

void scroll_bar::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { on_draw(); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info& e) { on_mouse_down(e.parameter); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info& e) { on_mouse_up(e.parameter); });
    ev.add_event(this, this, event_type::mouse_move, [this](const event_info&) { on_mouse_move(); });
    ev.add_event(this, this, event_type::mouse_wheel,
                 [this](const event_info& e) { mouse_wheel(unpack_double(e.parameter)); });
    ev.add_event(this, this, event_type::resized, [this](const event_info&) { resize(); });
    resize();
}

void scroll_bar::set_scroll_panel(widget* panel) {
    event_manager& ev = *event_manager::instance();
    // A bar given panel after panel (the gallery's column is rebuilt by every scan) watches
    // only the last one and its parent.
    for (std::uint32_t id : panel_watch_) ev.remove_event(id);
    panel_watch_.clear();
    panel_ = panel;
    if (panel) {
        // The panel goes to its start before it is watched, so this move does not trigger
        // update_bar; the single call at the end does the work.
        place_panel(0);
        panel_watch_.push_back(
            ev.add_event(panel, this, event_type::resized, [this](const event_info&) { update_bar(); }));
        panel_watch_.push_back(
            ev.add_event(panel, this, event_type::moved, [this](const event_info&) { update_bar(); }));
        panel_watch_.push_back(ev.add_event(panel, this, event_type::mouse_wheel,
                                            [this](const event_info& e) { mouse_wheel(unpack_double(e.parameter)); }));
        // The bar never owns its panel; one that goes first must not leave the bar pointing at it.
        panel_watch_.push_back(ev.add_event(panel, this, event_type::destroyed, [this](const event_info&) {
            panel_ = nullptr;
            update_bar();
        }));
        // The parent is looked up once, so the panel must already have its parent when it is given
        // to the bar, and must be given again if that parent changes.
        if (widget* parent = panel->parent()) {
            panel_watch_.push_back(ev.add_event(parent, this, event_type::resized,
                                                [this](const event_info&) { scroll_panel_parent_resize(); }));
        }
    }
    update_bar();
}

void scroll_bar::place_panel(int pos) {
    ivec4 r = panel_->rect();
    (type_ == scroll_vertical ? r.y : r.x) = pos;
    // Setting the rectangle is what moves the content; only the coordinate along the bar differs
    // from before.
    panel_->set_rect(r);
}

void scroll_bar::resize() {
    const int w = rect().w, h = rect().h;
    if (has_buttons_) {
        if (type_ == scroll_vertical) {
            // Buttons are squares with the bar's thickness as their side. A vertical bar of 16 x
            // 200 gets buttons at y 0 and 184 and a track of 168 between them.
            first_button_ = {0, 0, w, w};
            second_button_ = {0, h - w, w, w};
        } else {
            first_button_ = {0, 0, h, h};
            second_button_ = {w - h, 0, h, h};
        }
    } else {
        first_button_ = second_button_ = {};
    }
    // This must follow the button rectangles, because button_size reads first_button_; without
    // buttons it is 0 and the track fills the bar.
    const int bs = button_size();
    bar_rect_ = type_ == scroll_vertical ? ivec4{0, bs, w, h - 2 * bs} : ivec4{bs, 0, w - 2 * bs, h};
    update_bar();
}

void scroll_bar::update_bar() {
    const int w = rect().w, h = rect().h;
    const int length = type_ == scroll_vertical ? h : w;
    const int bs = button_size();
    const int track = length - 2 * bs;
    if (!panel_) {
        // With no panel the thumb fills the whole track.
        bar_rect_ = type_ == scroll_vertical ? ivec4{0, bs, w, track} : ivec4{bs, 0, track, h};
        update();
        return;
    }
    const widget* parent = panel_->parent();
    const int panel_length = length_of(panel_->rect());
    // A panel without a parent is compared with itself, which makes the range 0.
    const int parent_length = parent ? length_of(parent->rect()) : panel_length;
    range_ = std::max(0, panel_length - parent_length);
    const int pos = pos_of(panel_->rect());
    // value_ is capped at range_ while pos keeps the raw coordinate, and the difference reveals an
    // overshoot below. At pos -150 with a range of 100, value_ is 100, so the panel is pulled back
    // to -100.
    value_ = clamp_to(-static_cast<std::int64_t>(pos), std::numeric_limits<int>::min(), range_);
    // The thumb shrinks one unit per unit of overflow down to its minimum, but never outgrows
    // the track: a bar shorter than the minimum would otherwise get a negative ratio, invert
    // drags and pull the panel to its end.
    int thumb = std::max(theme().get_style<int>("scroll_min_size"), track - range_);
    thumb = std::max(0, std::min(thumb, std::max(track, 0)));
    // The ratio is thumb travel per unit of value, and 0 marks a thumb that cannot move. A track
    // of 168, a thumb of 30 and a range of 276 give 138 / 276 = 0.5.
    ratio_ = range_ > 0 ? static_cast<float>(std::max(track, 0) - thumb) / static_cast<float>(range_) : 0.0f;
    // The travel counts from the track's start, so the button's length is added to get a
    // coordinate in the bar: value 100 at ratio 0.5 with buttons of 16 gives 50 + 16 = 66.
    const int thumb_pos = static_cast<int>(static_cast<float>(value_) * ratio_) + bs;
    bar_rect_ = type_ == scroll_vertical ? ivec4{0, thumb_pos, w, thumb} : ivec4{thumb_pos, 0, thumb, h};
    if (thumb_pos + thumb > length) {
        change_value(range_, true);
    } else if (range_ < -static_cast<std::int64_t>(pos)) {
        // Scrolled beyond the end (the content shrank): pulled back inside the range.
        change_value(value_, true);
    }
    update();
}

void scroll_bar::scroll_panel_parent_resize() {
    if (panel_) {
        if (const widget* parent = panel_->parent()) {
            const int pos = pos_of(panel_->rect());
            const int panel_length = length_of(panel_->rect());
            const int parent_length = length_of(parent->rect());
            // The parent grew and left a gap after the panel's end. At pos -100, length 300 and
            // parent 250 the end lies at 200, so the panel moves to -50; a panel shorter than its
            // parent goes to 0. Doing this before update_bar leaves no overshoot for it to
            // correct, and so no value_changed from that correction.
            if (static_cast<std::int64_t>(pos) + panel_length < parent_length && pos < 0) {
                place_panel(std::min(parent_length - panel_length, 0));
            }
        }
    }
    update_bar();
}

void scroll_bar::fire_value(int value) {
    // The detour through a signed 64-bit value extends the sign, so a listener can cast a negative
    // request back to the same number.
    event_manager::instance()->fire_event(this, event_type::value_changed, event_state_done, default_agent,
                                          static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

void scroll_bar::change_scroll(int delta) {
    // The panel's coordinate runs from -range_ to 0. From -50 a delta of 120 would give 70 and
    // stops at 0. The event below is fired even when nothing moved.
    if (panel_) place_panel(clamp_to(static_cast<std::int64_t>(pos_of(panel_->rect())) + delta, -range_, 0));
    fire_value(value_);
}

void scroll_bar::set_value(int value, bool exact) {
    if (!panel_) return;
    // The remainder is cut before clamping: with a step of 10, 47 becomes 40, and 104 becomes 100
    // and then stops at a range of 95.
    if (!exact && step_ > 0) value -= value % step_;
    place_panel(clamp_to(-static_cast<std::int64_t>(value), -range_, 0));
}

void scroll_bar::change_value(int value, bool exact) {
    set_value(value, exact);
    // Listeners get the value as asked for, before snapping and clamping, and get it even when
    // there is no panel to move.
    fire_value(value);
}

void scroll_bar::mouse_wheel(double distance) { change_scroll(to_int(distance)); }

// The result is not limited to range_; set_value does the clamping when the panel is moved.
int scroll_bar::value_at(int along_track) const {
    // While the thumb cannot move (the content fits) the only value there is is the current one.
    // In float, as the ratio is: 50 / 0.4f is 125, not the 124 that double division gives.
    return ratio_ > 0 ? to_int(static_cast<float>(along_track) / ratio_) : value_;
}

void scroll_bar::on_mouse_down(std::uint64_t button) {
    if (button != 0) return;
    const _vec2<int> p = mouse::get_position(this);
    const ivec4& b = bar_rect_;
    if (b.x <= p.x && p.x <= b.x + b.w && b.y <= p.y && p.y <= b.y + b.h) {
        dragging_ = true;
        // Capturing the mouse keeps the moves coming while the pointer is off the narrow bar.
        mouse::capture_widget(*this);
        const int travel = static_cast<int>(static_cast<float>(value_) * ratio_);
        // The offset is the pointer position less the thumb's travel, so the thumb does not jump
        // when grabbed. With travel 50 and a press at 70 it is 20; moving to 90 gives 70, which at
        // ratio 0.5 is value 140. Only the coordinate along the bar is used later.
        drag_offset_ = {p.x - travel, p.y - travel};
        return;
    }
    const int a = along(p);
    const int thumb_pos = pos_of(b), thumb_length = length_of(b);
    // A click before the thumb aims its start at the pointer; one behind it subtracts the thumb's
    // length to aim its end there. Button areas are left out because they act on release.
    if (a < thumb_pos && !on_button(first_button_, a)) {
        change_value(value_at(a), true);
    } else if (a > thumb_pos + thumb_length && !on_button(second_button_, a)) {
        change_value(value_at(a - thumb_length), true);
    }
}

void scroll_bar::on_mouse_move() {
    if (!dragging_) return;
    const _vec2<int> p = mouse::get_position(this);
    const int d = type_ == scroll_vertical ? p.y - drag_offset_.y : p.x - drag_offset_.x;
    const int v = value_at(d);
    // The panel follows in steps while the event reports the unsnapped value: at 47 the panel
    // stands at 40 and listeners hear 47.
    set_value(v, false);
    fire_value(v);
}

void scroll_bar::on_mouse_up(std::uint64_t button) {
    if (button != 0) return;
    if (dragging_) {
        // The capture may have passed to another widget meanwhile, so it is released only if this
        // bar still holds it. The return below keeps a drag that ends over a button from scrolling
        // as well.
        if (mouse::get_captured_widget() == this) mouse::release_widget(*this);
        dragging_ = false;
        return;
    }
    if (!panel_ || !has_buttons_) return;
    const int a = along(mouse::get_position(this));
    if (on_button(first_button_, a)) {
        // A positive delta moves the panel toward its start, so the first button adds the step and
        // the second subtracts it.
        change_scroll(step_);
    } else if (on_button(second_button_, a)) {
        change_scroll(-step_);
    }
}

void scroll_bar::on_draw() {
    draw_background(rect());
    draw_bar(bar_rect_);
    if (has_buttons_) {
        draw_buttons(first_button_, true);
        draw_buttons(second_button_, false);
    }
}

void scroll_bar::draw_background(ivec4 r) {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("scroll_back_color"));
    // Drawing is relative to the bar, so only the size of the given rectangle is used; its x and y
    // are the bar's place in its parent.
    d->draw_rect({0, 0, r.w, r.h});
}

void scroll_bar::draw_bar(ivec4 r) {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("scroll_bar_back_color"));
    d->draw_rect(r);
    // Three grip lines across the middle of the thumb; the drawer puts 1-unit lines on the
    // half unit.
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(theme().get_style<vec4>("scroll_bar_line_color"), 1.0f);
    if (type_ == scroll_vertical) {
        // A thumb at y 66 with height 30 has its centre at 81 and its lines at 78, 81 and 84.
        const int c = r.y + r.h / 2;
        for (int y : {c - 3, c, c + 3}) d->draw_line({4, y}, {r.w - 4, y});
    } else {
        const int c = r.x + r.w / 2;
        for (int x : {c - 3, c, c + 3}) d->draw_line({x, 4}, {x, r.h - 4});
    }
}

void scroll_bar::draw_buttons(ivec4 r, bool first) {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("scroll_button_back_color"));
    d->draw_rect(r);
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(theme().get_style<vec4>("scroll_button_line_color"), 1.0f);
    if (type_ == scroll_vertical) {
        d->draw_line({r.x, r.y}, {r.x + r.w, r.y});
    } else {
        d->draw_line({r.x, r.y}, {r.x, r.y + r.h});
    }
    // The image is loaded at the first draw and then kept; while loading fails it is tried again
    // at each draw, and the button appears without an arrow.
    if (!arrow_image_.is_loaded())
        arrow_image_.load_image(theme().get_style<image_stream>("scroll_button_arrow_image"));
    if (!arrow_image_.is_loaded()) return;
    // The 8 x 8 sprite holds the up (or left) arrow in its first half and the other in its second.
    if (type_ == scroll_vertical) {
        // Half the sprite is 8 wide and 4 high, so 4 and 2 are taken off the centre. A button of
        // 16 x 16 at y 184 gets its arrow at 4, 190.
        d->draw_image({r.x + r.w / 2 - 4, r.y + r.h / 2 - 2}, arrow_image_,
                      first ? ivec4{0, 0, 8, 4} : ivec4{0, 4, 8, 4});
    } else {
        d->draw_image({r.x + r.w / 2 - 2, r.y + r.h / 2 - 4}, arrow_image_,
                      first ? ivec4{0, 0, 4, 8} : ivec4{4, 0, 4, 8});
    }
}

}  // namespace kdsdk::ui
