#pragma once
// The toolkit's push button and toggle button: a caption, colours per state, an optional
// background sprite cut into state frames, and a focus frame. A left release or Enter raises
// clicked (38) with the toggled state. Many of the system's buttons replace `draw` and keep
// this class's state handling and its event.

#include <memory>
#include <string>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui {

// Which frame of an n-frame state sprite a button shows (n below 1 counts as 1). Frames 0 to 3
// are normal, hover, disabled and pressed; 4 to 7 the same for a toggled button. A sprite
// without the toggled frames falls back to the plain ones; later states win.
int button_frame_index(bool toggled, bool hover, bool disabled, bool pressed, int frame_count);

class generic_button : public widget {
public:
    explicit generic_button(bool toggle = false);
    ~generic_button() override;

    virtual void draw();

    void set_text(std::string text);
    const std::string& text() const { return caption_; }

    bool is_hover() const { return hover_; }
    bool is_toggled() const { return toggled_; }
    bool is_pressed() const { return pressed_; }
    bool is_toggle() const { return toggle_; }

protected:
    // Loads the "button_back_image" sprite when it is not loaded yet; false when the style
    // holds no image or it cannot be decoded.
    bool load_back_image();
    // Where the sprite's frames go and their size, set when the sprite is loaded.
    const ivec4& image_frame_rect() const { return image_frame_rect_; }
    bitmap& back_image() { return back_image_; }

private:
    void mouse_enter();
    void mouse_leave();
    void mouse_down();
    void mouse_up(std::uint64_t button);
    void key_down(std::uint64_t key);
    void focus_changed();
    void theme_changed(std::uint64_t key);
    void click();
    void draw_stretched_frame(int frame);

    std::string caption_;
    bool hover_ = false;
    bool toggled_ = false;
    bool pressed_ = false;
    bool toggle_;
    bitmap back_image_;
    ivec4 image_frame_rect_;
    // The frame cut out of the sprite for the stretched form, and which frame it holds.
    std::unique_ptr<bitmap> stretched_frame_;
    int stretched_frame_index_ = -1;
};

}  // namespace kdsdk::ui
