/*
 * Keeps the widget tree consistent: parent and child links, inherited enabled and visible flags,
 * anchored rectangles and the repaint areas that follow from them. enable(), show() and set_rect()
 * write the new state before they fire, so handlers read current values, and set_rect() passes the
 * old size or position as the event parameter. Repaint requests pass through invalidate(), which
 * clips a rect against the ancestors and hands it to the window. Until create() has run,
 * set_rect() only stores the rect and update() does nothing.
 */
#include "kdsdk/ui/widget.h"

#include <algorithm>

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {
std::uint64_t ptr_param(const widget* w) { return reinterpret_cast<std::uintptr_t>(w); }
}  // namespace

widget::widget() : theme_(this) {}

widget::~widget() {
    if (window_) {
        window_->forget_widget(this);
        // A widget that dies must not keep the capture or a running timer: either would call
        // into freed memory on the next mouse event or tick.
        if (mouse::get_captured_widget() == this) mouse::release_widget(*this);
        window_->native().unset_timer_events(*this);
    }
    if (parent_) parent_->remove_child(this);
    // The children live on under their own owners, so their link to this dying parent must be cut.
    for (widget* child : children_) child->parent_ = nullptr;
    // Subclass destructors have already finished here, so a handler may treat the object only as a
    // plain widget, already out of its parent.
    events().fire_event(this, event_type::destroyed);
}

void widget::dispose(std::unique_ptr<widget> w) {
    if (!w) return;
    if (event_manager::firing()) {
        if (w->parent_) w->parent_->remove_child(w.get());
        w->show(false);
        if (window* win = w->window_) {
            // Neither the widget nor anything inside it may take input until it is freed.
            auto inside = [&](const widget* x) {
                // The walk climbs from a focused, hovered or capturing widget to its ancestors. A
                // null start gives false, so the captured pointer is dereferenced only when there
                // is a capture.
                for (; x; x = x->parent_) {
                    if (x == w.get()) return true;
                }
                return false;
            };
            if (inside(win->focused_)) win->focused_ = nullptr;
            if (inside(win->hovered_)) win->hovered_ = nullptr;
            if (widget* captured = mouse::get_captured_widget(); inside(captured)) mouse::release_widget(*captured);
        }
    }
    events().dispose(std::move(w));
}

void widget::create(widget& parent, const ivec4& rect) {
    parent_ = &parent;
    // The window is copied from the parent at this moment. If the parent has none yet, window_
    // stays null, and widget::add_child() does not fill it in later.
    window_ = parent.window_;
    rect_ = rect;
    enable(true);
    // created_ is still false, so this fires the shown event but requests no repaint.
    show(true);
    if (window_) window_->widgets_.push_back(this);
    created_ = true;
    // Handlers run with parent and window set, but the parent's child list does not contain the
    // widget yet.
    events().fire_event(this, event_type::created);
    parent.add_child(this);
}

void widget::add_child(widget* child) {
    child->parent_ = this;
    events().fire_event(child, event_type::parent_changed, ptr_param(this));
    child->set_parent_enable(enabled_);
    child->set_parent_visibility(visible_);
    children_.push_back(child);
    events().fire_event(this, event_type::child_added, ptr_param(child));
}

void widget::detach_child(widget* child) {
    child->parent_ = nullptr;
    events().fire_event(child, event_type::parent_changed, 0);
    // Nothing above the child can disable or hide it any more, so its inherited flags return to
    // true. Its descendants then depend on the child's own flags: below a child that is itself
    // disabled they remain blocked.
    child->parent_enabled_ = true;
    for (widget* c : child->children_) c->set_parent_enable(child->enabled_);
    child->parent_visible_ = true;
    for (widget* c : child->children_) c->set_parent_visibility(child->visible_);
    events().fire_event(this, event_type::child_removed, ptr_param(child));
}

void widget::remove_child(widget* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Erased before the events fire, so handlers already see the list without the child. A widget
    // that is not in the list is ignored without any event.
    children_.erase(it);
    detach_child(child);
    if (auto watch = child_watch_.find(child); watch != child_watch_.end()) {
        // The watch registrations end only after detach_child(), so a watching parent still
        // receives the child's parent_changed event. The ids are moved out first because erasing
        // the entry would destroy them.
        const std::vector<std::uint32_t> ids = std::move(watch->second);
        child_watch_.erase(watch);
        for (std::uint32_t id : ids) events().remove_event(id);
    }
}

void widget::remove_all_children() {
    // The loop runs over a copy, since a handler may change children_. Unlike in remove_child(),
    // children() still lists the detached widgets while these events fire.
    const std::vector<widget*> old = children_;
    for (widget* child : old) detach_child(child);
    auto watches = std::move(child_watch_);
    child_watch_.clear();
    for (const auto& [child, ids] : watches) {
        for (std::uint32_t id : ids) events().remove_event(id);
    }
    children_.clear();
}

void widget::set_parent_enable(bool b) {
    parent_enabled_ = b;
    // A node's own flag blocks everything below it: passing true through a disabled widget still
    // hands false to its children.
    for (widget* c : children_) c->set_parent_enable(b && enabled_);
}

void widget::set_parent_visibility(bool b) {
    parent_visible_ = b;
    for (widget* c : children_) c->set_parent_visibility(b && visible_);
}

void widget::enable(bool b) {
    if (b == enabled_) return;
    enabled_ = b;
    for (widget* c : children_) {
        c->parent_enabled_ = b;
        for (widget* cc : c->children_) cc->set_parent_enable(b && c->enabled_);
    }
    events().fire_event(this, b ? event_type::enabled : event_type::disabled);
    // Children are clipped to this rect, so repainting it covers them too; they get no event of
    // their own, only new inherited flags.
    if (created_ && rect_.w > 0 && rect_.h > 0) invalidate(rect_);
}

void widget::show(bool b) {
    if (b == visible_) return;
    visible_ = b;
    for (widget* c : children_) {
        c->parent_visible_ = b;
        for (widget* cc : c->children_) cc->set_parent_visibility(b && c->visible_);
    }
    events().fire_event(this, b ? event_type::shown : event_type::hidden);
    // Hiding also needs a repaint, so that whatever lies beneath the widget appears.
    if (created_ && rect_.w > 0 && rect_.h > 0) invalidate(rect_);
}

bool widget::is_visible(bool with_parents) const { return with_parents ? visible_ && parent_visible_ : visible_; }

void widget::invalidate(const ivec4& r) const {
    if (window_) window_->update_rect(calculate_update_rect(r));
}

void widget::set_rect(const ivec4& r) {
    const ivec4 old = rect_;
    rect_ = r;
    if (!created_) return;
    if (old.w != r.w || old.h != r.h) {
        const std::uint64_t old_size = pack_point({old.w, old.h});
        events().fire_event(this, event_type::resized, old_size);
        // Copied because a handler may add or remove children during the loop.
        const std::vector<widget*> kids = children_;
        for (widget* c : kids) {
            events().fire_event(c, event_type::parent_resized, old_size);
            // Reads rect_ afresh for each child, so a handler that resizes this widget again is
            // taken into account.
            c->update_anchor({rect_.w, rect_.h});
        }
    }
    if (old.x != r.x || old.y != r.y) {
        const std::uint64_t old_pos = pack_point({old.x, old.y});
        events().fire_event(this, event_type::moved, old_pos);
        const std::vector<widget*> kids = children_;
        // Child rects are relative to this widget, so a move changes none of them; the children
        // are only told.
        for (widget* c : kids) events().fire_event(c, event_type::parent_moved, old_pos);
    }
    // The area left behind is repainted as well as the new one, otherwise the old picture would
    // remain there.
    if (!(old == r) && old.w > 0 && old.h > 0) invalidate(old);
    if (rect_.w > 0 && rect_.h > 0) invalidate(rect_);
}

ivec4 widget::calculate_update_rect(const ivec4& r) const {
    int left = r.x, top = r.y, right = r.x + r.w, bottom = r.y + r.h;
    // Each step converts to the next ancestor's coordinates, then clips to that ancestor. For r =
    // {10, 10, 50, 20} in a single parent at {5, 5, 40, 100} the right edge goes from 60 to 65 and
    // is cut to 45, giving {15, 15, 45, 35}. A rect outside an ancestor can end with right below
    // left.
    for (const widget* a = parent_; a; a = a->parent_) {
        left += a->rect_.x;
        right += a->rect_.x;
        top += a->rect_.y;
        bottom += a->rect_.y;
        left = std::max(left, a->rect_.x);
        top = std::max(top, a->rect_.y);
        right = std::min(right, a->rect_.x + a->rect_.w);
        bottom = std::min(bottom, a->rect_.y + a->rect_.h);
    }
    return {left, top, right, bottom};
}

void widget::set_anchor(anchor_type side, int margin) {
    if (!parent_) throw kd_exception("Widget has no parent yet");
    anchors_[side] = {true, margin};
    update_anchor({parent_->rect_.w, parent_->rect_.h});
}

// In a parent 200 wide, margins of 10 left and 20 right give x = 10 and w = 170; the right margin
// alone keeps a width of 50 and gives x = 130. rect_ is written directly, so no resized or moved
// event fires. A parent smaller than both margins yields a size of zero or less, which update()
// does not invalidate.
void widget::update_anchor(_vec2<int> parent_size) {
    const anchor& top = anchors_[anchor_top];
    const anchor& bottom = anchors_[anchor_bottom];
    const anchor& left = anchors_[anchor_left];
    const anchor& right = anchors_[anchor_right];
    if (!top.on && !bottom.on && !left.on && !right.on) return;
    if (right.on) {
        if (!left.on) {
            rect_.x = parent_size.x - right.margin - rect_.w;
        } else {
            rect_.x = left.margin;
            rect_.w = parent_size.x - left.margin - right.margin;
        }
    } else if (left.on) {
        rect_.x = left.margin;
    }
    if (bottom.on) {
        if (!top.on) {
            rect_.y = parent_size.y - bottom.margin - rect_.h;
        } else {
            rect_.y = top.margin;
            rect_.h = parent_size.y - top.margin - bottom.margin;
        }
    } else if (top.on) {
        rect_.y = top.margin;
    }
    update(false);
}

void widget::update(bool now) {
    if (!created_) return;
    if (rect_.w > 0 && rect_.h > 0) invalidate(rect_);
    if (now && window_) window_->flush_updates();
}

void widget::set_background(const vec4& colour) {
    theme_.set_style("default_back_color", colour);
    if (is_visible(true)) update(false);
}

void widget::add_timer(std::uint32_t id, std::uint32_t interval_ms, bool one_shot) {
    // Without a window the request is dropped, not kept for later; tooltips and focus behave the
    // same way.
    if (window_) window_->native().set_timer_event(*this, id, interval_ms, one_shot);
}

void widget::remove_timer(std::uint32_t id) {
    if (window_) window_->native().unset_timer_event(*this, id);
}

void widget::set_tooltip(const std::string& title, const std::string& text) {
    if (window_) window_->set_tooltip(this, {0, 0, 0, 0}, title, text);
}

void widget::focus() {
    if (window_) window_->set_focus(this, focus_program);
}

bool widget::has_focus() const { return window_ && window_->focused_widget() == this; }

}  // namespace kdsdk::ui
