#pragma once
// Scrolls one panel: a widget longer than its parent, which the bar moves inside the parent by
// setting its y (vertical) or x (horizontal) to zero or below. The bar watches the panel and
// the panel's parent, recomputes its thumb when either changes, and turns drags, page clicks,
// arrow buttons and the wheel into panel positions. Listeners watch value_changed (37) on the
// bar; a drag's event carries the requested value, which may lie outside the range.

#include <cstdint>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

class scroll_bar : public widget {
public:
    scroll_bar(scroll_type type, bool has_buttons);
    ~scroll_bar() override;

    // Restyling hooks, called by the draw handler in the order background, bar, buttons.
    virtual void draw_buttons(ivec4 rect, bool first);
    virtual void draw_bar(ivec4 rect);
    virtual void draw_background(ivec4 rect);

    // Moves the panel back to its start and watches it and its parent, and no longer the panel
    // given before.
    void set_scroll_panel(widget* panel);
    // Moves the panel by delta (positive toward its start) and fires value_changed.
    void change_scroll(int delta);
    // Moves the panel to a value, snapped down to the step unless exact. No event.
    void set_value(int value, bool exact);
    // set_value, then value_changed with the requested value.
    void change_value(int value, bool exact);

    void update_bar();
    void resize();
    void scroll_panel_parent_resize();
    void mouse_wheel(double distance);

    scroll_type type() const { return type_; }
    bool has_buttons() const { return has_buttons_; }
    int value() const { return value_; }
    int range() const { return range_; }
    int step() const { return step_; }
    float ratio() const { return ratio_; }
    bool dragging() const { return dragging_; }
    const ivec4& bar_rect() const { return bar_rect_; }
    const ivec4& first_button_rect() const { return first_button_; }
    const ivec4& second_button_rect() const { return second_button_; }
    widget* scroll_panel() const { return panel_; }

private:
    void on_create();
    void on_draw();
    void on_mouse_down(std::uint64_t button);
    void on_mouse_up(std::uint64_t button);
    void on_mouse_move();
    void fire_value(int value);
    // Moves the panel's coordinate along the bar to pos.
    void place_panel(int pos);
    // The value a track position stands for; the current value while the thumb cannot move.
    int value_at(int along) const;

    // Along the bar's length and across it.
    int along(_vec2<int> p) const { return type_ == scroll_vertical ? p.y : p.x; }
    int pos_of(const ivec4& r) const { return type_ == scroll_vertical ? r.y : r.x; }
    int length_of(const ivec4& r) const { return type_ == scroll_vertical ? r.h : r.w; }
    int button_size() const { return length_of(first_button_); }
    bool on_button(const ivec4& button, int a) const {
        return has_buttons_ && pos_of(button) <= a && a <= pos_of(button) + length_of(button);
    }

    scroll_type type_;
    bool has_buttons_;
    bitmap arrow_image_;
    ivec4 bar_rect_;
    ivec4 first_button_;
    ivec4 second_button_;
    bool dragging_ = false;
    _vec2<int> drag_offset_{0, 0};
    int value_ = 0;
    int range_ = 0;
    int step_ = 10;
    float ratio_ = 0;
    widget* panel_ = nullptr;
    std::vector<std::uint32_t> panel_watch_;
};

}  // namespace kdsdk::ui
