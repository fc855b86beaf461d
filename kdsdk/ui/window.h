#pragma once
// A top-level window: owns its native window, drawer, input-method object and tooltip window,
// and an embedded root widget that fills the client area. The platform hands it every input
// event, paint request and tooltip tick; it decides which widget gets each event, runs the
// draw pass, keeps focus, hover and tooltips, and can run a modal loop of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/ime.h"
#include "kdsdk/ui/native_window.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class tooltip;

class window : public event_object {
public:
    window();
    ~window() override;

    // Called by the platform with the low 32 bits of a user message; empty here.
    virtual void on_user_message(std::uint32_t value) {}

    // rect: outer top-left on the screen and client size. The window stays hidden.
    void create(std::string_view title, const ivec4& rect, std::uint16_t flags);
    void create(window& owner, std::string_view title, const ivec4& rect, std::uint16_t flags);
    // Instead of create: the window stands for a system window that another program part made
    // and keeps (native_window::attach_system_window), as owner of this toolkit's windows.
    void attach_system_window(void* handle) { native_->attach_system_window(handle); }

    void show(bool b);
    void show_no_focus();
    // Runs the window's own message loop until end_modal, a platform close or the thread's
    // quit message; answers the modal result.
    int show_modal(bool flag = true);
    void end_modal(int code);

    void set_focus(widget* w, focus_cause cause);
    widget* focused_widget() const { return focused_; }
    widget* hovered_widget() const { return hovered_; }

    // Entries from the platform layer.
    bool process_event(event_type type, std::uint64_t parameter);
    void process_draw(widget* w, const ivec4& update_ltrb);
    void process_tooltip_timer();

    void set_tooltip(widget* w, const ivec4& region, const std::string& title, const std::string& text);
    // Takes every tooltip of the widget away (hiding it when it shows the widget's).
    void remove_tooltip(widget* w);
    // The texts of the widget's tooltips, in the order they were set.
    std::vector<std::string> tooltip_texts(const widget* w) const;

    // The visible widget under a point relative to the root, deepest last-added first.
    widget* get_widget_at_pos(_vec2<int> p);
    // Whether the input-accepting widget under the mouse has handlers for the event.
    bool has_event_at_mouse(event_type type);

    void focus_next_widget();
    void focus_previous_widget();

    // Forwarders to the native window. update_rect and flush_updates do nothing while the
    // window suspends updates.
    void set_rect(const ivec4& r) { native_->set_rect(r); }
    ivec4 get_client_rect() const { return native_->get_client_rect(); }
    void center_window() { native_->center_window(); }
    void capture_mouse() { native_->capture_mouse(); }
    void release_mouse() { native_->release_mouse(); }
    void update_rect(const ivec4& ltrb);
    void flush_updates();

    widget& root() { return root_; }
    native_window& native() { return *native_; }
    // Null before create.
    ui::drawer* drawer() { return drawer_.get(); }
    ui::ime* input_method() { return ime_.get(); }
    window* owner() const { return owner_; }
    ui::tooltip* tooltip_window() { return tooltip_.get(); }
    const std::vector<widget*>& widgets() const { return widgets_; }

    bool tab_navigation() const { return tab_navigation_; }
    void set_tab_navigation(bool on) { tab_navigation_ = on; }
    bool suspend_updates() const { return suspend_updates_; }
    void set_suspend_updates(bool on) { suspend_updates_ = on; }
    // Kept by the platform layer: the pointer has been seen inside since it entered.
    bool mouse_tracked() const { return mouse_tracked_; }
    void set_mouse_tracked(bool on) { mouse_tracked_ = on; }
    int modal_result() const { return modal_result_; }
    _vec2<int> draw_offset() const { return draw_offset_; }

private:
    friend class widget;

    struct tooltip_entry {
        ivec4 region;
        std::string title;
        std::string text;
    };

    void create_root(const ivec4& rect);
    void deliver(widget* w, event_type type, std::uint64_t parameter);
    void hide_tooltip();
    void forget_widget(widget* w);

    std::unique_ptr<native_window> native_;
    std::unique_ptr<ui::drawer> drawer_;
    std::unique_ptr<ui::ime> ime_;
    window* owner_ = nullptr;
    widget* focused_ = nullptr;
    widget* hovered_ = nullptr;
    std::vector<widget*> widgets_;
    std::unique_ptr<ui::tooltip> tooltip_;
    std::unordered_map<widget*, std::vector<tooltip_entry>> tooltips_;
    // Elapsed tooltip time in ticks of 0.1 s, counted exactly.
    int tooltip_ticks_ = 0;
    widget* tooltip_widget_ = nullptr;
    ivec4 tooltip_region_;
    int modal_result_ = 0;
    _vec2<int> draw_offset_{0, 0};
    bool mouse_tracked_ = false;
    bool tab_navigation_ = true;
    bool swallow_mouse_up_ = false;
    bool suspend_updates_ = false;
    widget root_;
};

}  // namespace kdsdk::ui
