#pragma once
// The toolkit's modal message box: a window with an optional image, a text, one or two buttons
// of a fixed set and a hidden "Do not show this again" check box. The caller creates it over
// an owner and runs show_modal, which answers 1 for the first button (or Enter) and 0 for the
// second button or Escape.

#include <string>
#include <string_view>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/window.h"
#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_button.h"

namespace kdsdk::ui {

class message_popup : public window {
public:
    // size: the popup's width (its height is computed by the layout).
    explicit message_popup(_vec2<int> size);
    ~message_popup() override;

    // Creates the window (over the owner when not null), its buttons and the hidden check
    // box, lays it out and centres it. Run show_modal afterwards.
    void create(window* owner, std::string_view title, std::string text, msg_button_type type);
    void update_layout();

    check_box& do_not_show_box() { return check_box_; }
    bool do_not_show_again() const { return do_not_show_; }
    generic_button& first_button() { return first_; }
    // Created only for the button sets with two buttons.
    generic_button& second_button() { return second_; }
    const ivec4& text_rect() const { return text_rect_; }
    const std::string& text() const { return text_; }
    msg_button_type button_type() const { return button_type_; }
    _vec2<int> button_size() const { return button_size_; }

private:
    void draw();
    void theme_changed(const char* key);
    void close(bool first);
    void key_pressed(std::uint64_t key);

    generic_button first_;
    generic_button second_;
    check_box check_box_;
    bool do_not_show_ = false;
    _vec2<int> button_size_{100, 30};
    ivec4 text_rect_;
    _vec2<int> size_;
    std::string text_;
    msg_button_type button_type_ = msg_buttons_ok;
    bitmap image_;
};

}  // namespace kdsdk::ui
