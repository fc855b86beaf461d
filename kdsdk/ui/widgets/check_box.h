#pragma once
// A two-state box drawn from a sprite, with a text label placed by one of eight layouts. It is
// disabled until bound to a bool, which then always mirrors its state. A mouse release (any
// button) or Space toggles it and raises value_changed (37) before and after, agent 0.

#include <cstdint>
#include <string>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

// Where the box and the text go inside the widget (the numbers are stored by callers).
enum check_box_type : std::int32_t {
    check_box_box_text_left = 0,        // box then text, from the left
    check_box_box_text_right = 1,       // box then text, ending at the right
    check_box_box_text_centre = 2,      // box then text, centred
    check_box_box_left_text_right = 3,  // box at the left edge, text at the right edge
    check_box_text_box_left = 4,        // text then box, from the left
    check_box_text_box_right = 5,       // text then box, ending at the right
    check_box_text_box_centre = 6,      // text then box, centred
    check_box_text_left_box_right = 7,  // text at the left edge, box at the right edge
};

struct check_box_layout {
    int box_x = 0;
    int text_x = 0;
};

// The horizontal places of box and text for a widget width, frame width, text width and gap.
// Types out of range lay out as type 0.
check_box_layout layout_check_box(check_box_type type, int width, int frame_width, int text_width, int spacing);

class check_box : public widget {
public:
    check_box();
    ~check_box() override;

    virtual void draw();

    void set_type(check_box_type type, int spacing);
    void set_text(std::string text);
    // Binds the bool (nothing for null), enables the box and takes the bool's value.
    void set_pointer(bool* value);
    // Sets the value (and the bound bool) without an event.
    void set_selected(bool value);

    bool is_selected() const { return value_; }
    const std::string& text() const { return text_; }
    check_box_type type() const { return type_; }
    int spacing() const { return spacing_; }
    const ivec4& box_rect() const { return box_rect_; }
    const ivec4& text_rect() const { return text_rect_; }
    _vec2<int> frame_size() const { return frame_size_; }
    bool is_hover() const { return hover_; }

private:
    void on_create();
    void mouse_released();
    void mouse_enter(bool inside);
    void key_released(std::uint64_t key);
    void theme_changed(std::uint64_t key);
    void toggle();
    // Loads the sprite when it is not loaded; the frame size changes only on a good load.
    void load_sprite();
    int frame_count() const;

    std::string text_;
    bool value_ = false;
    ivec4 box_rect_;
    ivec4 text_rect_;
    int spacing_ = 5;
    bool hover_ = false;
    _vec2<int> frame_size_{0, 0};
    check_box_type type_ = check_box_box_text_centre;
    bool* bound_ = nullptr;
    bitmap image_;
};

}  // namespace kdsdk::ui
