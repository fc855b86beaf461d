/*
 * Routes platform input to a tree of widgets, paints that tree and keeps the window's focus, hover
 * and tooltip state. Input enters through process_event, which picks a target by mouse capture, by
 * focus or by hit-testing, and fires through the shared event manager, for several kinds on the
 * window as well. Painting enters through process_draw, which recurses from parent to children
 * with draw_offset_ as the running origin. process_tooltip_timer works from the hovered_ that
 * mouse moves leave behind. create has to run before painting, since process_draw returns at once
 * without a drawer, and it also puts the root into widgets_, the list that Tab order walks.
 */
#include "kdsdk/ui/window.h"

#include <algorithm>

#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/tooltip.h"

namespace kdsdk::ui {

namespace {

// Half-open on the right and bottom, so neighbours that share an edge never both claim a point:
// with x 10 and w 5, columns 10 to 14 are inside and 15 is not.
bool contains(const ivec4& r, _vec2<int> p) { return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h; }

// Tooltip regions count their edges on both sides.
bool contains_inclusive(const ivec4& r, _vec2<int> p) {
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

constexpr std::uint64_t tab_character = 9;

}  // namespace

// native_ is made here and not in create, because create and attach_system_window both work on it.
window::window() : native_(platform().make_window()) { mouse::set_cursor(cursor_arrow); }

window::~window() {
    // Fired before remove_events, so handlers registered for this window still hear of its end.
    events().fire_event(this, event_type::destroyed);
    events().remove_events(this);
    // Widgets that outlive their window must not reach back into it, and one of them holding
    // the capture would be released by nobody: the next mouse event would find it dangling.
    for (widget* w : widgets_) {
        if (w == &root_) continue;
        if (mouse::get_captured_widget() == w) mouse::release_widget(*w);
        w->window_ = nullptr;
    }
}

// The native window comes first, since the drawer and the input-method object are built from it.
// The window's created event goes out last, when all parts are in place; the root's own created
// event is fired earlier, while drawer_ and ime_ are still null.
void window::create(std::string_view title, const ivec4& rect, std::uint16_t flags) {
    native_->create(owner_ ? &owner_->native() : nullptr, this, rect, flags);
    native_->set_title(title);
    create_root(rect);
    focused_ = &root_;
    drawer_ = std::make_unique<ui::drawer>(platform().make_drawer(*native_));
    ime_ = std::make_unique<ui::ime>(platform().make_ime(*native_));
    events().fire_event(this, event_type::created);
}

void window::create(window& owner, std::string_view title, const ivec4& rect, std::uint16_t flags) {
    // Set before the other overload runs, which reads owner_ to find the native owner. The pointer
    // is not owning.
    owner_ = &owner;
    create(title, rect, flags);
}

void window::create_root(const ivec4& rect) {
    root_.set_name("BaseWidget");
    root_.window_ = this;
    root_.parent_ = nullptr;
    // Only the size is taken over: the position places the window on the screen, while the root
    // sits at the client origin. {100, 50, 640, 480} gives {0, 0, 640, 480}.
    root_.rect_ = {0, 0, rect.w, rect.h};
    root_.enable(true);
    root_.show(true);
    widgets_.push_back(&root_);
    root_.created_ = true;
    events().fire_event(&root_, event_type::created);
}

void window::show(bool b) {
    // Read before the native call, so showing a window that is already shown fires nothing.
    const bool was = native_->is_shown();
    native_->show(b);
    if (b != was) events().fire_event(this, b ? event_type::shown : event_type::hidden);
}

void window::show_no_focus() { native_->show_no_focus(); }

int window::show_modal(bool) {
    // A run that ends without end_modal thus answers 0 and not the code of an earlier run.
    modal_result_ = 0;
    events().fire_event(this, event_type::shown);
    native_->begin_modal();
    // The flag is looked at before a message is taken, so none is taken and then dropped.
    while (native_->is_modal()) {
        if (!platform().pump_message(ime_ ? &ime_->native() : nullptr)) {
            // The thread is quitting: the pump has posted the quit message again for the
            // loop outside; this run ends as if ended with the stored result.
            native_->end_modal();
            break;
        }
    }
    events().fire_event(this, event_type::hidden);
    return modal_result_;
}

void window::end_modal(int code) {
    // Stored before the native modal state ends, since show_modal returns this value once its loop
    // stops.
    modal_result_ = code;
    events().fire_event(this, event_type::hidden);
    native_->end_modal();
}

// During focus_lost, focused_ still names the old widget; during focus_gained it names the new
// one. A null w clears the focus. A widget that does not accept input still becomes focused_, but
// hears no focus_gained.
void window::set_focus(widget* w, focus_cause cause) {
    if (w == focused_) return;
    if (focused_) events().fire_event(focused_, event_type::focus_lost, static_cast<std::uint64_t>(cause));
    focused_ = w;
    if (w && w->accepts_input()) events().fire_event(w, event_type::focus_gained, static_cast<std::uint64_t>(cause));
}

// Walks down from the root, turning p into the current widget's coordinates at each level. With a
// panel at {100, 50, 200, 100} holding a button at {10, 10, 50, 20}, the point (115, 65) becomes
// (15, 15) in the panel and hits the button. A point in the client area that meets no child
// answers the root; one outside answers null.
widget* window::get_widget_at_pos(_vec2<int> p) {
    if (!root_.is_visible(true) || p.x < 0 || p.y < 0 || p.x >= root_.rect_.w || p.y >= root_.rect_.h) return nullptr;
    widget* current = &root_;
    for (;;) {
        p.x -= current->rect_.x;
        p.y -= current->rect_.y;
        widget* hit = nullptr;
        // process_draw paints children from first to last, so the last lies on top and is asked
        // first.
        for (auto it = current->children_.rbegin(); it != current->children_.rend(); ++it) {
            if ((*it)->is_visible(true) && contains((*it)->rect_, p)) {
                hit = *it;
                break;
            }
        }
        if (!hit) return current;
        current = hit;
    }
}

bool window::has_event_at_mouse(event_type type) {
    widget* w = get_widget_at_pos(mouse::get_position(&root_));
    return w && w->accepts_input() && events().has_event(w, type);
}

// Drops the event when the target is null or takes no input, so callers can pass a hit-test result
// or focused_ unchecked.
void window::deliver(widget* w, event_type type, std::uint64_t parameter) {
    if (w && w->accepts_input()) events().fire_event(w, type, parameter);
}

bool window::process_event(event_type type, std::uint64_t parameter) {
    // Read once before any handler runs: a handler that takes or releases the capture changes the
    // routing only from the next event on.
    widget* const captured = mouse::get_captured_widget();
    auto under_mouse = [this] { return get_widget_at_pos(mouse::get_position(&root_)); };

    switch (type) {
    case event_type::mouse_up:
        // The release after a double click is dropped for widgets and window alike, and clears the
        // flag.
        if (swallow_mouse_up_) {
            swallow_mouse_up_ = false;
        } else if (captured && captured->accepts_input()) {
            events().fire_event(captured, event_type::mouse_up, parameter);
        } else {
            deliver(under_mouse(), event_type::mouse_up, parameter);
            events().fire_event(this, event_type::mouse_up, parameter);
        }
        break;
    case event_type::mouse_down:
    case event_type::mouse_double_click: {
        widget* w = under_mouse();
        if (w && w->accepts_input()) {
            // Focus moves before the press is delivered, so the handler already runs in the
            // focused widget. A press on a widget that takes no input leaves the focus alone.
            set_focus(w, focus_mouse);
            events().fire_event(w, type, parameter);
        }
        events().fire_event(this, type, parameter);
        // An ordinary press clears the flag, so a double click whose release never arrived cannot
        // swallow the release of a later click.
        swallow_mouse_up_ = type == event_type::mouse_double_click;
        break;
    }
    case event_type::mouse_wheel:
        // Climbs from the widget under the mouse towards the root until fire_event answers true.
        // Widgets that take no input are passed over and do not stop the climb.
        for (widget* w = under_mouse(); w; w = w->parent_) {
            if (w->accepts_input() && events().fire_event(w, event_type::mouse_wheel, parameter)) break;
        }
        break;
    case event_type::mouse_leave: deliver(hovered_, event_type::mouse_leave, parameter); break;
    case event_type::mouse_move:
        // hovered_ stays as it is during a capture; the first move after the release compares
        // against it and sends the leave and enter then due.
        if (captured && captured->accepts_input()) {
            events().fire_event(captured, event_type::mouse_move, parameter);
            break;
        } else {
            widget* w = under_mouse();
            if (w == hovered_) {
                deliver(w, event_type::mouse_move, parameter);
            } else {
                // The move that changes the hovered widget arrives as leave and enter only; the
                // new widget gets mouse_move from the next one on. Handlers of both still see the
                // old widget in hovered_widget().
                deliver(hovered_, event_type::mouse_leave, 0);
                deliver(w, event_type::mouse_enter, 0);
            }
            hovered_ = w;
            events().fire_event(this, event_type::mouse_move, parameter);
        }
        break;
    case event_type::key_down:
    case event_type::key_down_raw:
    case event_type::key_up:
        deliver(focused_, type, parameter);
        events().fire_event(this, type, parameter);
        break;
    case event_type::char_input:
        // A Tab used for navigation does not reach the focused widget, but the window hears it.
        // With tab_navigation_ off it is delivered like other characters.
        if (tab_navigation_ && parameter == tab_character) {
            if (keyboard::is_key_down(keyboard::any_shift)) {
                focus_previous_widget();
            } else {
                focus_next_widget();
            }
        } else {
            deliver(focused_, event_type::char_input, parameter);
        }
        events().fire_event(this, event_type::char_input, parameter);
        break;
    case event_type::resized: {
        const _vec2<int> size = unpack_point(parameter);
        // The root is resized before the window's event goes out with parameter 0, so handlers can
        // read the new size from the root.
        root_.set_rect({0, 0, size.x, size.y});
        events().fire_event(this, event_type::resized, 0);
        break;
    }
    case event_type::focus_gained:
    case event_type::focus_lost:
        // focused_ is kept while the window itself loses focus, so the same widget is told when
        // the window gains it again.
        deliver(focused_, type, 0);
        events().fire_event(this, type, 0);
        break;
    case event_type::files_dropped: deliver(under_mouse(), event_type::files_dropped, parameter); break;
    case event_type::ime_composition: deliver(focused_, event_type::ime_composition, parameter); break;
    default: break;
    }
    return true;
}

// Tab order is the order of widgets_, with wraparound. With four widgets and the focus at index 2,
// the search looks at 3, 0, 1 and at last 2 itself. When none qualifies, the result stays the
// current widget and no event is fired.
void window::focus_next_widget() {
    if (!focused_) focused_ = &root_;
    const auto found = std::find(widgets_.begin(), widgets_.end(), focused_);
    if (found == widgets_.end()) return;
    const std::size_t n = widgets_.size();
    const std::size_t i = static_cast<std::size_t>(found - widgets_.begin());
    widget* result = widgets_[i];
    for (std::size_t step = 1; step <= n; ++step) {
        widget* w = widgets_[(i + step) % n];
        if (w->tab_stop_ && w->accepts_input() && w->is_visible(true)) {
            result = w;
            break;
        }
    }
    if (result != focused_) set_focus(result, focus_keyboard);
}

void window::focus_previous_widget() {
    if (!focused_) focused_ = &root_;
    const auto found = std::find(widgets_.begin(), widgets_.end(), focused_);
    if (found == widgets_.end()) return;
    const std::size_t n = widgets_.size();
    const std::size_t i = static_cast<std::size_t>(found - widgets_.begin());
    // Adding n before subtracting keeps the unsigned value from wrapping below zero: from 1, three
    // steps back with n = 5 is (1 + 5 - 3) % 5 = 3.
    auto back = [n](std::size_t from, std::size_t steps) { return (from + n - steps % n) % n; };
    // Starting inside a composite control (an inner field after its box, which is the tab
    // stop), first step back to that box so Shift+Tab leaves the composite.
    std::size_t s = i;
    // With a field at 0, a box at 1 and its focused inner field at 2, s becomes 1 and the search
    // starts at 0. Starting from 2 would find the box again.
    if (!widgets_[i]->tab_stop_) {
        for (std::size_t step = 1; step <= n; ++step) {
            const std::size_t k = back(i, step);
            if (widgets_[k]->tab_stop_) {
                s = k;
                break;
            }
        }
    }
    widget* result = widgets_[i];
    // Examine s - 1, s - 2, ... until index i has been examined.
    for (std::size_t step = 1; step <= n; ++step) {
        const std::size_t k = back(s, step);
        widget* w = widgets_[k];
        if (w->tab_stop_ && w->accepts_input() && w->is_visible(true)) {
            result = w;
            break;
        }
        if (k == i) break;
    }
    if (result != focused_) set_focus(result, focus_keyboard);
}

void window::process_draw(widget* w, const ivec4& u) {
    if (!w || !w->is_visible(true) || !drawer_) return;
    draw_offset_.x += w->rect_.x;
    draw_offset_.y += w->rect_.y;
    // Restores the offset (and below, closes the widget's bracket) also when a handler throws.
    struct offset_guard {
        _vec2<int>& offset;
        ivec4 r;
        ~offset_guard() {
            offset.x -= r.x;
            offset.y -= r.y;
        }
    } restore{draw_offset_, w->rect_};
    const int left = draw_offset_.x, top = draw_offset_.y;
    const int right = left + w->rect_.w, bottom = top + w->rect_.h;
    // Both rectangles are compared by their edges in window coordinates; u.w and u.h hold the
    // right and bottom edge. Touching edges count as overlap. A widget outside the update area is
    // skipped with its whole subtree.
    if (!(right >= u.x && bottom >= u.y && u.w >= left && u.h >= top)) return;

    drawer_->start_draw(*w, u);
    struct end_guard {
        // The bracket stays open while the children draw, so theirs nest inside it. This guard is
        // destroyed before restore, so end_draw runs with the widget's offset still in force.
        ui::drawer& d;
        ~end_guard() { d.end_draw(); }
    } close_bracket{*drawer_};
    events().fire_event(w, event_type::draw);
    // Copied after w's own draw handler has run, so a child's handler can change children_ without
    // invalidating the loops below.
    const std::vector<widget*> kids = w->children_;
    for (widget* c : kids) {
        // Shadows get a pass of their own before any child is painted, so none falls over a
        // sibling.
        if (c->shadow) drawer_->draw_shadow(c->rect_, c->shadow_offset, c->shadow_size);
    }
    for (widget* c : kids) process_draw(c, u);
}

void window::update_rect(const ivec4& ltrb) {
    if (!suspend_updates_) native_->update_rect(ltrb);
}

void window::flush_updates() {
    if (!suspend_updates_) native_->flush_updates();
}

void window::set_tooltip(widget* w, const ivec4& region, const std::string& title, const std::string& text) {
    if (!w || (title.empty() && text.empty())) return;
    // Made with the first entry, so a window without tooltips carries neither popup nor timer.
    if (tooltips_.empty()) {
        auto tip = std::make_unique<ui::tooltip>(w);
        tip->create(*this, "", {0, 0, 400, 200}, style_popup | style_topmost);
        ui::tooltip* raw = tip.get();
        events().add_event(&tip->root(), raw, event_type::draw, [raw](const event_info&) { raw->draw(); });
        tooltip_ = std::move(tip);
        native_->start_tooltip_timer();
    }
    // Entries pile up in the order they are set; where regions overlap, the timer takes the
    // earliest.
    tooltips_[w].push_back({region, title, text});
}

void window::remove_tooltip(widget* w) {
    if (tooltips_.erase(w) && tooltip_widget_ == w) {
        tooltip_ticks_ = 0;
        hide_tooltip();
    }
}

std::vector<std::string> window::tooltip_texts(const widget* w) const {
    std::vector<std::string> texts;
    auto it = tooltips_.find(const_cast<widget*>(w));
    if (it != tooltips_.end()) {
        for (const tooltip_entry& e : it->second) texts.push_back(e.text);
    }
    return texts;
}

void window::hide_tooltip() {
    if (tooltip_ && tooltip_->native().is_shown()) tooltip_->hide();
}

// A change of widget or region hides the tip and restarts the count, so it shows only after the
// pointer has stayed in one region. The call that sets the region leaves the count at 1, and the
// eighth call after it finds 8 and shows the tip.
void window::process_tooltip_timer() {
    if (hovered_ != tooltip_widget_) {
        tooltip_ticks_ = 0;
        tooltip_widget_ = hovered_;
        hide_tooltip();
    } else if (hovered_) {
        auto it = tooltips_.find(hovered_);
        if (it != tooltips_.end()) {
            const std::vector<tooltip_entry>& entries = it->second;
            if (entries.empty()) {
                tooltip_ticks_ = 0;
                tooltip_region_ = {0, 0, 0, 0};
                hide_tooltip();
            } else {
                const _vec2<int> p = mouse::get_position(hovered_);
                auto region_of = [this](const tooltip_entry& e) {
                    // An all-zero region stands for the whole widget, measured now so that it
                    // follows a resize.
                    return e.region == ivec4{0, 0, 0, 0} ? ivec4{0, 0, hovered_->rect_.w, hovered_->rect_.h} : e.region;
                };
                const tooltip_entry* match = nullptr;
                for (const tooltip_entry& e : entries) {
                    if (contains_inclusive(region_of(e), p)) {
                        match = &e;
                        break;
                    }
                }
                if (!match) {
                    tooltip_ticks_ = 0;
                    tooltip_region_ = region_of(entries.back());
                    hide_tooltip();
                } else if (!(region_of(*match) == tooltip_region_)) {
                    tooltip_ticks_ = 0;
                    tooltip_region_ = region_of(*match);
                    hide_tooltip();
                } else if (tooltip_ticks_ >= 60) {  // 6 s
                    // The count keeps rising past 60, so the tip stays hidden until the pointer
                    // changes region or widget.
                    hide_tooltip();
                } else if (tooltip_ticks_ > 7 && tooltip_ && !tooltip_->native().is_shown()) {  // > 0.75 s
                    const _vec2<int> screen = mouse::get_position(nullptr);
                    // The tooltip keeps its own copies: the entry may go away while it shows.
                    const std::string title = match->title, text = match->text;
                    tooltip_->show({screen.x + 5, screen.y + 20}, title, text);
                }
            }
        }
    }
    ++tooltip_ticks_;
}

// Clears the bare pointers to w kept here, so a later mouse move, key or timer tick cannot reach
// it. No focus_lost or mouse_leave is fired; the next Tab starts from the root if w had the focus.
void window::forget_widget(widget* w) {
    tooltips_.erase(w);
    if (tooltip_) tooltip_->forget_theme_widget(w);
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), w), widgets_.end());
    if (hovered_ == w) hovered_ = nullptr;
    if (focused_ == w) focused_ = nullptr;
    if (tooltip_widget_ == w) tooltip_widget_ = nullptr;
}

}  // namespace kdsdk::ui
