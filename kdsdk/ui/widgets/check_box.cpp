/*
 * Draws a two-state box with an optional label and flips its value on a mouse release or the space
 * key. set_type() turns the widget's size, the sprite's frame size and the measured text into the
 * two rectangles that draw() paints into, so a new text or theme value goes through it again. The
 * state lives in value_ and, once set_pointer() has bound a bool, there as well: draw() reads it
 * back before painting, while toggle() and set_selected() write it through.
 */
#include "kdsdk/ui/widgets/check_box.h"

#include <algorithm>
#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

namespace {
constexpr std::uint64_t space_key = 32;
}

check_box_layout layout_check_box(check_box_type type, int W, int g, int e, int m) {
    // The left edge of box, gap and text centred as one block. For W = 100, g = 16, e = 40 and m =
    // 5 it is 39 / 2 = 19, so box_text_centre puts the box at 19 and the text at 40, and
    // text_box_centre puts the text at 19 and the box at 64.
    const int o = (W - g - m - e) / 2;
    switch (type) {
    case check_box_box_text_right: return {W - g - m - e, W - e};
    case check_box_box_text_centre: return {o, o + g + m};
    case check_box_box_left_text_right: return {0, W - e};
    case check_box_text_box_left: return {e + m, 0};
    case check_box_text_box_right: return {W - g, W - g - m - e};
    case check_box_text_box_centre: return {o + e + m, o};
    case check_box_text_left_box_right: return {W - g, 0};
    case check_box_box_text_left:
    default: return {0, g + m};
    }
}

check_box::check_box() {
    set_name("check_box");
    set_tab_stop(true);
    // The other handlers wait for creation, when the widget has its rect and its parent's window.
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

check_box::~check_box() = default;

void check_box::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::mouse_up, [this](const event_info&) { mouse_released(); });
    ev.add_event(this, this, event_type::mouse_enter, [this](const event_info&) { mouse_enter(true); });
    ev.add_event(this, this, event_type::mouse_leave, [this](const event_info&) { mouse_enter(false); });
    ev.add_event(this, this, event_type::focus_lost, [this](const event_info&) { update(); });
    ev.add_event(this, this, event_type::focus_gained, [this](const event_info&) { update(); });
    ev.add_event(this, this, event_type::key_up, [this](const event_info& e) { key_released(e.parameter); });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) { theme_changed(e.parameter); });
    // This replaces a type or spacing chosen before creation; a text set earlier is kept and
    // measured now.
    set_type(check_box_box_text_centre, 5);
    // The box takes no input until set_pointer() or an explicit enable(true) switches it on.
    enable(false);
}

int check_box::frame_count() const {
    return std::max(theme().get_style<image_stream>("checkbox_image").frame_count, 1);
}

void check_box::load_sprite() {
    // A loaded sprite is kept, so a new one takes effect only after unload().
    if (image_.is_loaded()) return;
    const image_stream sprite = theme().get_style<image_stream>("checkbox_image");
    if (sprite.empty() || !image_.load_image(sprite)) return;
    const _vec2<int> size = image_.get_size();
    // The frames are stacked vertically: a 16 x 64 picture with 4 frames gives 16 x 16. The lower
    // bound of 1 prevents a division by zero.
    frame_size_ = {size.x, size.y / std::max(sprite.frame_count, 1)};
}

void check_box::set_type(check_box_type type, int spacing) {
    spacing_ = spacing;
    _vec2<int> text_size{0, 0};
    window* win = get_window();
    // With no drawer the text counts as 0 x 0, and the layout has to be computed again once one
    // exists.
    if (!text_.empty() && win && win->drawer()) {
        ui::drawer& d = *win->drawer();
        const ui::theme& t = theme();
        d.set_text_font(t.get_style<std::string>("checkbox_font_name"), t.get_style<float>("checkbox_font_size"),
                        t.get_style<font_weight>("checkbox_font_weight"),
                        t.get_style<font_style>("checkbox_font_style"));
        text_size = d.calc_text_size(text_);
    }
    load_sprite();
    const int gap = text_.empty() ? 0 : spacing_;
    const int W = rect().w, H = rect().h;
    const check_box_layout at = layout_check_box(type, W, frame_size_.x, text_size.x, gap);
    box_rect_ = {at.box_x, (H - frame_size_.y) / 2, frame_size_.x, frame_size_.y};
    text_rect_ = {at.text_x, (H - text_size.y) / 2, text_size.x, text_size.y};
    type_ = type;
    update();
}

void check_box::set_text(std::string text) {
    text_ = std::move(text);
    set_type(type_, spacing_);
    update();
}

void check_box::set_pointer(bool* value) {
    if (!value) return;
    // The pointer is kept and used by later draws and toggles, so the bool must outlive the check
    // box or be replaced by another binding. A null argument changes nothing.
    bound_ = value;
    enable(true);
    value_ = *value;
    update();
}

void check_box::set_selected(bool value) {
    // Unlike toggle(), this fires no value_changed event.
    value_ = value;
    if (bound_) *bound_ = value;
    update();
}

void check_box::toggle() {
    event_manager& ev = *event_manager::instance();
    // Handlers of the first event still see the old value, those of the second see the new one,
    // also in the bound bool.
    ev.fire_event(this, event_type::value_changed, event_state_before, 0, 0);
    value_ = !value_;
    if (bound_) *bound_ = value_;
    update();
    ev.fire_event(this, event_type::value_changed, event_state_done, 0, 0);
}

void check_box::mouse_released() { toggle(); }

void check_box::key_released(std::uint64_t key) {
    if (key == space_key) toggle();
}

void check_box::mouse_enter(bool inside) {
    hover_ = inside;
    update();
}

void check_box::theme_changed(std::uint64_t key) {
    const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(key));
    // Only a new sprite forces a reload, which load_sprite() does inside set_type(). Any other key
    // still repeats the layout, since a font change alters the text size.
    if (text && std::string_view(text) == "checkbox_image") image_.unload();
    set_type(type_, spacing_);
    update();
}

void check_box::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    // The program may have changed the bound bool directly since the last paint.
    if (bound_) value_ = *bound_;
    const ui::theme& t = theme();
    const int W = rect().w, H = rect().h;

    d->set_brush_color(t.get_style<vec4>("checkbox_back_color"));
    d->draw_rect({0, 0, W, H});

    if (image_.is_loaded() && frame_size_.x > 0 && frame_size_.y > 0) {
        // With four frames 16 high, the source row starts at 0 when unticked, 16 when ticked, 32
        // when hovered and 48 when both. Sprites with fewer than four frames show no hover
        // picture, and a box that takes no input shows the unticked row even if its value is true.
        const int n = frame_count();
        const int f = frame_size_.y;
        // A one-frame sprite has no ticked row: it always shows its only frame.
        int offset = value_ && accepts_input() && n >= 2 ? f : 0;
        if (hover_ && n >= 4) offset += 2 * f;
        d->draw_image({box_rect_.x, box_rect_.y}, image_, {0, offset, frame_size_.x, f});
    }

    const float border = t.get_style<float>("checkbox_border_width");
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(t.get_style<vec4>(hover_ ? "checkbox_border_color_hover" : "checkbox_border_color_normal"),
                     border);
    d->draw_rect_border(box_rect_);
    // The dotted focus frame goes over the normal border on the same rect, so it must be drawn
    // second; hovering suppresses it.
    if (has_focus() && !hover_) {
        d->set_pen_style(pen_style_dotted, draw_aliased);
        d->set_pen_color(t.get_style<vec4>("checkbox_border_color_focus"), 1.0f);
        d->draw_rect_border(box_rect_);
    }

    if (!text_.empty()) {
        vec4 colour = t.get_style<vec4>("checkbox_font_color");
        // The theme's alpha is overwritten: the label is opaque when input is accepted and half
        // transparent otherwise.
        colour.a = accepts_input() ? 1.0f : 0.5f;
        d->set_text_color(colour);
        d->set_text_font(t.get_style<std::string>("checkbox_font_name"), t.get_style<float>("checkbox_font_size"),
                         t.get_style<font_weight>("checkbox_font_weight"),
                         t.get_style<font_style>("checkbox_font_style"));
        d->set_text_format(text_align_left, text_valign_center);
        d->draw_text(text_rect_, text_);
    }
}

}  // namespace kdsdk::ui
