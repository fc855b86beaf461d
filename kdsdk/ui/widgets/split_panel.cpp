/*
 * Lays out two child panes around a splitter bar whose rectangle, splitter_, decides where
 * everything goes. Resize, theme and mouse events arrive through the handlers added in on_create
 * and move the bar. clamp_split then holds it off the pane minimums and, where needed, takes
 * ratio_ from its position, and update_layout fits the panes around it and raises value_changed.
 * The order matters: update_layout doesn't move the bar, so the bar has to be in place before it
 * runs.
 */
#include "kdsdk/ui/widgets/split_panel.h"

#include <algorithm>
#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// The splitter's place for a ratio. The product is taken in double with a hair of slack, so a
// ratio computed back from a position (a kept pane on resize) lands on that position again
// rather than one below it through float rounding.
int position_for(int length, float ratio) {
    return static_cast<int>(static_cast<double>(length) * static_cast<double>(ratio) + 1e-4);
}

// With hi below lo the result is lo, a case std::clamp does not allow. drag() can meet it on a
// short panel: width 20 with a bar of 8 gives the range 8 to 4, and the bar goes to 8.
int clamp_int(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

split_panel::split_panel()
    : first_pane(&first_), second_pane(&second_), keep_first(&keep_first_), keep_second(&keep_second_) {
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

split_panel::~split_panel() = default;

int split_panel::thickness() const { return theme().get_style<std::int32_t>("splitpanel_split_thickness"); }
int split_panel::length() const { return orientation_ == 1 ? rect().w : rect().h; }
int split_panel::position() const { return orientation_ == 1 ? splitter_.x : splitter_.y; }

void split_panel::set_position(int p) {
    if (orientation_ == 1) {
        splitter_.x = p;
    } else {
        splitter_.y = p;
    }
}

// Rebuilds the whole rectangle and not just the position, so a new thickness or a swapped
// orientation takes effect here. Width 200 and thickness 8 put the bar at 96. ratio_ is left as it
// was.
void split_panel::centre_splitter() {
    const int t = thickness(), w = rect().w, h = rect().h;
    splitter_ = orientation_ == 1 ? ivec4{(w - t) / 2, 0, t, h} : ivec4{0, (h - t) / 2, w, t};
}

void split_panel::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::resized,
                 [this](const event_info& e) { resized_from(unpack_point(e.parameter)); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info& e) { press(e.parameter); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info& e) { release(e.parameter); });
    // The panes cover the panel on both sides of the bar, so mouse input that reaches the panel
    // itself is taken as being over the bar; the handlers do not test the point.
    ev.add_event(this, this, event_type::mouse_enter, [this](const event_info&) {
        hover_ = true;
        mouse::set_cursor(orientation_ == 1 ? cursor_size_we : cursor_size_ns);
        update();
    });
    ev.add_event(this, this, event_type::mouse_leave, [this](const event_info&) {
        hover_ = false;
        mouse::set_cursor(cursor_arrow);
        update();
    });
    ev.add_event(this, this, event_type::mouse_move, [this](const event_info&) { drag(); });
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) {
        theme_changed(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.parameter)));
    });

    centre_splitter();
    const ivec4 whole{0, 0, rect().w, rect().h};
    const vec4 back = theme().get_style<vec4>("default_back_color");
    // Both panes start with the full area; update_layout below gives them their real rectangles.
    first_.create(*this, whole);
    first_.set_background(back);
    second_.create(*this, whole);
    second_.set_background(back);
    update_layout();
}

// The ratio marks the bar's centre, so half the thickness comes off: 0.5 of 200 with thickness 8
// is centre 100 and start 96. Passing false to clamp_split keeps the requested ratio exact unless
// a minimum pushes the bar away.
void split_panel::set_split_ratio(float r) {
    ratio_ = std::clamp(r, 0.0f, 1.0f);
    set_position(position_for(length(), ratio_) - thickness() / 2);
    clamp_split(false);
    update_layout();
}

void split_panel::clamp_split(bool always) {
    const int len = length(), t = thickness(), p = position();
    if (p < first_minimum) {
        set_position(first_minimum);
    } else if (p > len - second_minimum - t) {
        // The bar's own thickness counts as well. With length 200, thickness 8 and a second
        // minimum of 50 the bar starts at 142 at most, and the ratio below becomes (4 + 142) / 200
        // = 0.73.
        set_position(len - second_minimum - t);
    } else if (!always) {
        return;
    }
    // An empty panel has no ratio to take; the old one stays.
    if (len > 0) ratio_ = static_cast<float>(t / 2 + position()) / static_cast<float>(len);
}

void split_panel::update_layout(bool now) {
    window* win = get_window();
    // The earlier state is put back at the end, so a caller that had already suspended updates
    // stays suspended. The value_changed handlers run inside the suspension too.
    const bool was_suspended = win && win->suspend_updates();
    if (win) win->set_suspend_updates(true);
    const int w = rect().w, h = rect().h;
    if (orientation_ == 1) {
        first_.set_rect({0, 0, splitter_.x, h});
        // A bar at 96, 8 thick, in a width of 200 leaves 96 for the first pane and 96 for the
        // second, which starts at 104.
        second_.set_rect({splitter_.x + splitter_.w, 0, w - splitter_.x - splitter_.w, h});
    } else {
        first_.set_rect({0, 0, w, splitter_.y});
        second_.set_rect({0, splitter_.y + splitter_.h, w, h - splitter_.y - splitter_.h});
    }
    event_manager::instance()->fire_event(this, event_type::value_changed, event_state_done, default_agent,
                                          reinterpret_cast<std::uintptr_t>(&ratio_));
    if (win) win->set_suspend_updates(was_suspended);
    update(now);
}

void split_panel::resized_from(_vec2<int> previous) {
    const int w = rect().w, h = rect().h;
    if (previous.x == w && previous.y == h) return;
    const int t = thickness();
    const bool side = orientation_ == 1;
    const int len = side ? w : h;
    const int before = side ? previous.x : previous.y;
    const bool keep = *keep_first || *keep_second;
    if (len > 0) {
        if (*keep_first) {
            // The position is still the old one here. Growing from 200 to 300 with the bar at 96
            // and thickness 8 gives 100 / 300, which set_split_ratio below turns back into 96.
            // This branch wins when both flags are set.
            ratio_ = static_cast<float>((position() + t * 0.5) / len);
        } else if (*keep_second) {
            // The bar moves by the change in length: from 200 to 300 it goes from 96 to 196, so
            // the second pane keeps its 96. A strong shrink can make this negative, and
            // set_split_ratio then takes it as 0.
            ratio_ = static_cast<float>((position() + len - before + t * 0.5) / len);
        } else {
            set_position(position_for(len, ratio_) - t / 2);
        }
    }
    // The bar also has to span the new size across the split, which the position code above
    // doesn't touch.
    if (side) {
        splitter_.h = h;
    } else {
        splitter_.w = w;
    }
    if (keep) set_split_ratio(ratio_);
    clamp_split(false);
    update_layout();
}

void split_panel::theme_changed(const char* key) {
    if (key && std::string_view(key) == "splitpanel_split_thickness") {
        // This picks up the new thickness but moves the bar to the middle, so set_split_ratio has
        // to follow to bring it back to the current ratio.
        centre_splitter();
        set_split_ratio(ratio_);
    }
    update();
}

void split_panel::press(std::uint64_t button) {
    if (button == 0) {
        const _vec2<int> m = mouse::get_position(this);
        // Where on the bar it was grabbed, so it doesn't jump to the mouse: grabbed at 99 with the
        // bar at 96 the offset is 3, and a move to 120 puts the bar at 117.
        drag_offset_ = {m.x - splitter_.x, m.y - splitter_.y};
        dragging_ = true;
        mouse::capture_widget(*this);
        update();
    } else if (button == 2) {
        orientation_ = 1 - orientation_;
        centre_splitter();
        update_layout();
    }
}

void split_panel::drag() {
    if (!dragging_) return;
    const _vec2<int> m = mouse::get_position(this);
    if (orientation_ == 1) {
        // Leaves at least one bar thickness on each side when there is room: for width 200 and a
        // bar of 8 the range is 8 to 184.
        splitter_.x = clamp_int(m.x - drag_offset_.x, splitter_.w, rect().w - 2 * splitter_.w);
    } else {
        splitter_.y = clamp_int(m.y - drag_offset_.y, splitter_.h, rect().h - 2 * splitter_.h);
    }
    // The bar was moved directly, so the ratio must be recomputed even when no minimum applies.
    clamp_split(true);
    update_layout(true);
}

void split_panel::release(std::uint64_t button) {
    if (button != 0) return;
    dragging_ = false;
    // The capture is given up only if this panel still holds it.
    if (mouse::get_captured_widget() == this) mouse::release_widget(*this);
    update();
}

void split_panel::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    const ui::theme& th = theme();
    const int w = rect().w, h = rect().h, t = thickness();
    d->set_brush_color(th.get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});
    d->set_brush_color(th.get_style<vec4>("splitpanel_back_color"));
    d->draw_rect(splitter_);

    vec4 mark = th.get_style<vec4>("splitpanel_mark_color");
    if (hover_) mark.a = 1.0f;
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(mark, 1.0f);
    const ivec4& s = splitter_;
    if (orientation_ == 1) {
        d->draw_line({s.x + t / 2, h / 2 - 20}, {s.x + t / 2, h / 2 + 20});
        d->set_pen_color(th.get_style<vec4>("splitpanel_border_color_1"), 1.0f);
        d->draw_line({s.x, 0}, {s.x, h});
        d->set_pen_color(th.get_style<vec4>("splitpanel_border_color_2"), 1.0f);
        // The last column inside the bar, hence the minus 1.
        d->draw_line({s.x + s.w - 1, 0}, {s.x + s.w - 1, h});
    } else {
        d->draw_line({w / 2 - 20, s.y + t / 2}, {w / 2 + 20, s.y + t / 2});
        d->set_pen_color(th.get_style<vec4>("splitpanel_border_color_1"), 1.0f);
        d->draw_line({0, s.y}, {w, s.y});
        d->set_pen_color(th.get_style<vec4>("splitpanel_border_color_2"), 1.0f);
        d->draw_line({0, s.y + s.h - 1}, {w, s.y + s.h - 1});
    }
}

}  // namespace kdsdk::ui
