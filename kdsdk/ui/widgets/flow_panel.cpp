/*
 * Places children one after another along the flow and fits the panel to its parent or its
 * content. Child events only keep the item list and the stretch flag current; update_layout does
 * the placing, run by callers or by the resize handlers. Columns and rows share that one algorithm
 * through axis, which maps along and across to x, y, width and height.
 */
#include "kdsdk/ui/widgets/flow_panel.h"

#include <algorithm>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {

// A row is laid out as a column with x and y, width and height swapped.
struct axis {
    bool column;
    int pos(const ivec4& r) const { return column ? r.y : r.x; }
    int length(const ivec4& r) const { return column ? r.h : r.w; }
    int across(const ivec4& r) const { return column ? r.w : r.h; }
    int cross_pos(const ivec4& r) const { return column ? r.x : r.y; }
    // From (position along, position across, length, size across).
    ivec4 make(int along_pos, int across_pos, int length, int across_size) const {
        // make(30, 0, 20, 100) gives {0, 30, 100, 20} in a column and {30, 0, 20, 100} in a row.
        return column ? ivec4{across_pos, along_pos, across_size, length}
                      : ivec4{along_pos, across_pos, length, across_size};
    }
};

}  // namespace

flow_panel::flow_panel(scroll_type orientation, bool follow_parent, bool fit_content, bool stretch_across)
    : orientation_(orientation),
      stretch_across_(stretch_across),
      follow_parent_(follow_parent),
      fit_content_(fit_content) {
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
    // Transparent, so the panel shows its parent's background unless restyled.
    set_background({0, 0, 0, 0});
}

flow_panel::~flow_panel() = default;

void flow_panel::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::child_added, [this](const event_info& e) {
        on_child_added(reinterpret_cast<widget*>(static_cast<std::uintptr_t>(e.parameter)));
    });
    ev.add_event(this, this, event_type::child_removed, [this](const event_info& e) {
        on_child_removed(reinterpret_cast<widget*>(static_cast<std::uintptr_t>(e.parameter)));
    });
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { on_draw(); });
    ev.add_event(this, this, event_type::resized, [this](const event_info& e) { on_resized(e.parameter); });
    if (follow_parent_) {
        ev.add_event(this, this, event_type::parent_resized, [this](const event_info&) { on_parent_resized(); });
        // Takes the parent's present size now, without waiting for its next resize.
        on_parent_resized();
    }
}

void flow_panel::on_child_added(widget* child) {
    if (!child) return;
    const auto* panel = dynamic_cast<const flow_panel*>(child);
    // Decided once, when the child is added; both fields it reads are fixed by the child's
    // constructor. Other widgets fail the cast and never stretch.
    items_.push_back({child, panel && panel->orientation_ != orientation_ && panel->follow_parent_});
    recount_stretch_items();
}

void flow_panel::on_child_removed(widget* child) {
    // Only the address is compared, so the child itself is not touched while it is being removed.
    std::erase_if(items_, [child](const layout_item& item) { return item.child == child; });
    recount_stretch_items();
}

void flow_panel::recount_stretch_items() {
    has_stretch_items_ = std::any_of(items_.begin(), items_.end(), [](const layout_item& i) { return i.stretch; });
}

void flow_panel::on_parent_resized() {
    const widget* p = parent();
    if (!p) return;
    const ivec4 r = rect();
    ivec4 next = r;
    if (orientation_ == scroll_vertical) {
        // The panel reaches from its own left edge to the parent's right one: at x = 20 in a
        // parent 300 wide it becomes 280 wide. Its length follows the parent only when a stretch
        // item can take up the room.
        next.w = p->rect().w - r.x;
        if (has_stretch_items_) next.h = p->rect().h - r.y;
    } else {
        next.h = p->rect().h - r.y;
        if (has_stretch_items_) next.w = p->rect().w - r.x;
    }
    set_rect(next);
    // Called directly because on_resized skips the layout when the size is unchanged or nothing
    // stretches.
    update_layout();
}

void flow_panel::on_resized(std::uint64_t old_size) {
    const _vec2<int> old = unpack_point(old_size);
    if (old.x == rect().w && old.y == rect().h) return;
    if (stretch_across_ || has_stretch_items_) update_layout();
}

void flow_panel::update_layout() {
    const axis a{orientation_ == scroll_vertical};
    const int length = a.length(rect());
    const int across = a.across(rect());
    // Hidden children count toward the measure, as every item does, but take no room below.
    long long used = 0;
    int stretch_items = 0;
    for (const layout_item& item : items_) {
        used += a.length(item.child->rect());
        if (item.stretch) ++stretch_items;
    }
    // With a length of 300 and children of 50, 100 and 60, the last two stretching, used is 210
    // and each gets 45 more: 50 + 145 + 105 = 300. At a length of 150 the share is -30 and they
    // shrink to 70 and 30. A remainder of the division stays free.
    const int share = stretch_items > 0 ? static_cast<int>((length - used) / stretch_items) : 0;

    // A child's own resize handlers may change the children; the layout works on a copy.
    const std::vector<layout_item> items = items_;
    int pos = 0;
    for (const layout_item& item : items) {
        widget* child = item.child;
        if (!child->is_visible(false)) continue;
        const ivec4 r = child->rect();
        int size = a.length(r);
        // A stretch item gives up at most its own length, never more.
        if (item.stretch) size = std::max(size + share, 0);
        // The position across the flow is the child's own and is kept, even when its size across
        // is stretched.
        child->set_rect(a.make(pos, a.cross_pos(r), size, stretch_across_ ? across : a.across(r)));
        pos += size;
    }
    // pos is now the end of the last visible child. A panel that already fits is not resized
    // again, which also ends the round if the resize leads back here.
    if (fit_content_ && pos != length) {
        // Read again, since handlers of the children may have changed the panel's rect meanwhile.
        const ivec4 r = rect();
        set_rect(a.make(a.pos(r), a.cross_pos(r), std::max(pos, 0), a.across(r)));
    }
}

void flow_panel::on_draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, rect().w, rect().h});
}

}  // namespace kdsdk::ui
