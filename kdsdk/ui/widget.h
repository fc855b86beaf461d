#pragma once
// The node of the retained-mode tree: a rectangle inside a parent, with a theme, enabled and
// visible flags that reach down to the children, and anchors to the parent's sides. It draws
// nothing itself; behaviour is registered as event handlers. The tree does not own its
// nodes: a parent never deletes its children, and a widget's destructor only detaches it.
//
// A widget is never deleted while a handler may still be running on it (its own, or one of
// a parent or window that is firing on the way to it): whoever owns it hands it to
// widget::dispose instead, which frees it once every firing of the thread has returned.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/theme.h"
#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class window;

class widget : public event_object {
public:
    struct anchor {
        bool on = false;
        int margin = 0;
    };

    widget();
    ~widget() override;

    // Ends the widget's life. While a firing is in progress on this thread it is at once taken
    // out of its parent, hidden, and no longer focused, hovered or holding the capture, and is
    // freed when the outermost firing of the thread returns; otherwise it is freed now.
    static void dispose(std::unique_ptr<widget> w);

    virtual void add_child(widget* child);
    virtual void remove_child(widget* child);
    virtual void remove_all_children();
    // Repaint request: invalidates the visible area; with now, paints pending areas at once.
    virtual void update(bool now = false);
    virtual bool is_visible(bool with_parents = true) const;

    // Places the widget into the parent: shown (35), created (17), then added (27, 25).
    void create(widget& parent, const ivec4& rect);

    void enable(bool b);
    void show(bool b);
    void set_parent_enable(bool b);
    void set_parent_visibility(bool b);
    void set_rect(const ivec4& r);
    // Left, top, right, bottom in the window's client coordinates of a rect given relative to
    // this widget's parent, clipped by every ancestor.
    ivec4 calculate_update_rect(const ivec4& r) const;
    // Requires a parent.
    void set_anchor(anchor_type side, int margin);
    void update_anchor(_vec2<int> parent_size);
    void set_background(const vec4& colour);
    void add_timer(std::uint32_t id, std::uint32_t interval_ms, bool one_shot);
    void remove_timer(std::uint32_t id);
    void set_tooltip(const std::string& title, const std::string& text);
    void focus();
    bool has_focus() const;

    // Enabled and parent enabled: the window delivers input only to such widgets.
    bool accepts_input() const { return enabled_ && parent_enabled_; }

    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    const ivec4& rect() const { return rect_; }
    widget* parent() const { return parent_; }
    window* get_window() const { return window_; }
    const std::vector<widget*>& children() const { return children_; }
    ui::theme& theme() { return theme_; }
    const ui::theme& theme() const { return theme_; }
    bool is_created() const { return created_; }
    bool is_enabled() const { return enabled_; }
    bool is_parent_enabled() const { return parent_enabled_; }
    bool is_parent_visible() const { return parent_visible_; }
    bool tab_stop() const { return tab_stop_; }
    void set_tab_stop(bool b) { tab_stop_ = b; }
    const anchor& get_anchor(anchor_type side) const { return anchors_[side]; }

    // Registrations a subclass made on a child with itself as listener; removing the child
    // removes them.
    void watch_child(widget* child, std::uint32_t registration_id) { child_watch_[child].push_back(registration_id); }

    bool shadow = false;
    _vec2<int> shadow_offset{0, 0};
    std::uint32_t shadow_size = 20;

private:
    friend class window;

    void invalidate(const ivec4& r) const;
    void detach_child(widget* child);

    ui::theme theme_;
    bool created_ = false;
    std::unordered_map<widget*, std::vector<std::uint32_t>> child_watch_;
    widget* parent_ = nullptr;
    window* window_ = nullptr;
    std::vector<widget*> children_;
    std::string name_ = "Widget";
    bool visible_ = false;
    bool parent_visible_ = true;
    bool tab_stop_ = false;
    bool enabled_ = true;
    bool parent_enabled_ = true;
    ivec4 rect_;
    std::array<anchor, 4> anchors_{};
};

}  // namespace kdsdk::ui
