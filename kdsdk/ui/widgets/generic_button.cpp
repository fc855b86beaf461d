/*
 * Turns mouse, key and focus events into hover, pressed and toggled flags and paints the button
 * from them. Handlers that end in a click finish their own changes first, because the clicked
 * event may destroy the button. Painting derives the background, sprite frame, border and text
 * colour from the flags on each draw. The sprite is loaded by the first paint that needs it and
 * kept, with at most one cut-out frame for stretching, until the theme changes it.
 */
#include "kdsdk/ui/widgets/generic_button.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

// Later tests override earlier ones, so pressed beats disabled and disabled beats hover. Frames 0
// to 3 serve the plain button and 4 to 7 the toggled one. The result is always below n (raised to
// at least 1), so a caller can cut that frame without a check.
int button_frame_index(bool toggled, bool hover, bool disabled, bool pressed, int n) {
    n = std::max(n, 1);
    int f = 0;
    if (!toggled) {
        if (hover && n > 1) f = 1;
        if (disabled && n > 2) f = 2;
        if (pressed && n > 3) f = 3;
        return f;
    }
    f = n >= 5 ? 4 : 0;
    // When the toggled frame is missing, the plain frame of the same state stands in. With n = 5,
    // a toggled button shows 4 at rest but 1 on hover; with n = 4, pressed gives 3.
    if (hover) f = n >= 6 ? 5 : n >= 2 ? 1 : f;
    if (disabled) f = n > 6 ? 6 : n > 2 ? 2 : f;
    if (pressed) f = n > 7 ? 7 : n > 3 ? 3 : f;
    return f;
}

generic_button::generic_button(bool toggle) : toggle_(toggle) {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::mouse_enter, [this](const event_info&) { mouse_enter(); });
    ev.add_event(this, this, event_type::mouse_leave, [this](const event_info&) { mouse_leave(); });
    ev.add_event(this, this, event_type::focus_lost, [this](const event_info&) { focus_changed(); });
    ev.add_event(this, this, event_type::focus_gained, [this](const event_info&) { focus_changed(); });
    ev.add_event(this, this, event_type::mouse_down, [this](const event_info&) { mouse_down(); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info& e) { mouse_up(e.parameter); });
    ev.add_event(this, this, event_type::key_down, [this](const event_info& e) { key_down(e.parameter); });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) { theme_changed(e.parameter); });
    // A button that becomes disabled under the mouse must not keep drawing hovered or pressed.
    ev.add_event(this, this, event_type::disabled, [this](const event_info&) { mouse_leave(); });
    set_tab_stop(true);
}

generic_button::~generic_button() = default;

void generic_button::set_text(std::string text) {
    caption_ = std::move(text);
    update();
}

void generic_button::mouse_enter() {
    hover_ = true;
    update();
}

void generic_button::mouse_leave() {
    hover_ = false;
    // A press does not survive leaving: coming back with the button still held shows hover only.
    pressed_ = false;
    update();
}

void generic_button::mouse_down() {
    pressed_ = true;
    update();
}

void generic_button::mouse_up(std::uint64_t button) {
    if (button != 0) return;
    // Flipped before click, so the event's parameter carries the new state: the first release on
    // an untoggled toggle button reports 1.
    if (toggle_) toggled_ = !toggled_;
    pressed_ = false;
    update();
    click();
}

void generic_button::key_down(std::uint64_t key) {
    // This path leaves pressed_ alone, so only a toggle button has something to repaint.
    if (key != 13) return;
    if (toggle_) {
        toggled_ = !toggled_;
        update();
    }
    click();
}

// Last in every handler: a clicked handler may close the window and destroy this button.
void generic_button::click() {
    event_manager::instance()->fire_event(this, event_type::clicked, event_state_done, default_agent, toggled_ ? 1 : 0);
}

void generic_button::focus_changed() {
    // Gaining focus ends the pressed look just as losing it does.
    pressed_ = false;
    update();
}

void generic_button::theme_changed(std::uint64_t key) {
    const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(key));
    if (text && std::string_view(text) == "button_back_image") {
        back_image_.unload();
        // The cut-out frame is a copy of the old sprite's pixels and has to go with it. Index -1
        // matches no frame, so the next stretched paint cuts a new one.
        stretched_frame_.reset();
        stretched_frame_index_ = -1;
    }
    update();
}

bool generic_button::load_back_image() {
    if (back_image_.is_loaded()) return true;
    const image_stream sprite = theme().get_style<image_stream>("button_back_image");
    // After a failure the next paint tries again. On true, the frame's width and height are set
    // and draw may rely on them.
    if (sprite.empty() || !back_image_.load_image(sprite)) return false;
    const _vec2<int> size = back_image_.get_size();
    const int frames = std::max(sprite.frame_count, 1);
    // Frames are stacked downwards: a 64 by 120 sprite with four frames gives 64 by 30. Only the
    // size is final here; draw sets the position.
    image_frame_rect_ = {0, 0, size.x, size.y / frames};
    return true;
}

// The drawer draws a source rect only at its own size, so the stretched form cuts the chosen
// frame into a bitmap of its own and stretches that.
void generic_button::draw_stretched_frame(int frame) {
    // Relies on draw having checked the window and drawer and loaded the sprite.
    ui::drawer* d = get_window()->drawer();
    const int frames = std::max(theme().get_style<image_stream>("button_back_image").frame_count, 1);
    // A single frame is the whole image, which can be stretched without a copy.
    if (frames == 1) {
        d->draw_image({0, 0, rect().w, rect().h}, back_image_, true);
        return;
    }
    // One frame is kept at a time: repaints in the same state reuse it, and a change such as hover
    // cuts again.
    if (!stretched_frame_ || stretched_frame_index_ != frame) {
        // Dropped before the attempt, so a failed cut leaves nothing to draw rather than the frame
        // of another state.
        stretched_frame_.reset();
        stretched_frame_index_ = -1;
        try {
            const pixel_lock src = back_image_.lock_pixels();
            const int rows = src.height / frames;
            auto cut = std::make_unique<bitmap>();
            cut->create({src.width, rows}, image_format_jpeg);  // premultiplied, as decoded images are
            if (rows > 0 && cut->is_loaded()) {
                const pixel_lock dst = cut->lock_pixels();
                // Pixels take 4 bytes. Rows are copied one by one because each bitmap has its own
                // stride, which may be larger than the row.
                const std::size_t row_bytes = static_cast<std::size_t>(src.width) * 4;
                for (int y = 0; y < rows && y < dst.height; ++y) {
                    // With 30 rows to a frame, frame 2 starts at source row 60.
                    std::memcpy(dst.data + static_cast<std::size_t>(y) * dst.stride,
                                src.data + static_cast<std::size_t>(frame * rows + y) * src.stride, row_bytes);
                }
                cut->unlock_pixels(dst);
                stretched_frame_ = std::move(cut);
                stretched_frame_index_ = frame;
            }
            back_image_.unlock_pixels(src);
        } catch (const kd_exception&) {
            // Pixels that cannot be read draw no sprite rather than break the paint.
        }
    }
    if (stretched_frame_) d->draw_image({0, 0, rect().w, rect().h}, *stretched_frame_, true);
}

void generic_button::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;

    // Toggled wins over hover, and a press does not change the background.
    d->set_brush_color(t.get_style<vec4>(toggled_ ? "button_color_toggle"
                                         : hover_ ? "button_color_hover"
                                                  : "button_color_normal"));
    d->draw_rect({0, 0, w, h});

    if (load_back_image()) {
        // A count of 0 may be passed on as it is; button_frame_index treats it as one frame.
        const int frames = t.get_style<image_stream>("button_back_image").frame_count;
        const int f = button_frame_index(toggled_, hover_, !accepts_input(), pressed_, frames);
        // Centred on the button's size now, so a button resized after its first paint keeps
        // its sprite in the middle.
        image_frame_rect_.x = (w - image_frame_rect_.w) / 2;
        // A height of 30 puts a 16-high frame at 7; a 40-high one starts at -5 and overhangs
        // evenly.
        image_frame_rect_.y = (h - image_frame_rect_.h) / 2;
        // Styles are looked up by this text, so it has to match the theme's spelling letter for
        // letter.
        if (t.get_style<bool>("button_back_image_strech")) {
            draw_stretched_frame(f);
        } else {
            d->draw_image({image_frame_rect_.x, image_frame_rect_.y}, back_image_,
                          {0, f * image_frame_rect_.h, image_frame_rect_.w, image_frame_rect_.h});
        }
    }

    // The states are applied in rising order: hover replaces the dotted focus frame with a solid
    // one, and pressed comes last but changes only the text colour.
    vec4 font_colour = t.get_style<vec4>("button_font_color");
    vec4 frame_colour = t.get_style<vec4>("button_border_color_normal");
    pen_style frame_style = pen_style_solid;
    if (has_focus()) {
        frame_colour = t.get_style<vec4>("button_border_color_focus");
        frame_style = pen_style_dotted;
    }
    if (hover_) {
        frame_colour = t.get_style<vec4>("button_border_color_hover");
        frame_style = pen_style_solid;
        font_colour = t.get_style<vec4>("button_font_color_hover");
    }
    if (pressed_) font_colour = t.get_style<vec4>("button_font_color_pressed");

    // A 1-unit pen is inset by half its width: the frame runs from (0.5, 0.5) to (w - 0.5, h - 0.5).
    d->set_pen_style(frame_style, draw_aliased);
    d->set_pen_color(frame_colour, 1.0f);
    d->draw_rect_border({0, 0, w, h});

    if (!caption_.empty()) {
        d->set_text_color(font_colour);
        d->set_text_font(t.get_style<std::string>("button_font_name"), t.get_style<float>("button_font_size"),
                         t.get_style<font_weight>("button_font_weight"), t.get_style<font_style>("button_font_style"));
        d->set_text_format(text_align_center, text_valign_center);
        // Drawn last and centred on the whole button, so the caption lies over the sprite.
        d->draw_text({0, 0, w, h}, caption_);
    }
}

}  // namespace kdsdk::ui
