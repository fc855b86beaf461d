/*
 * Builds a modal window whose height follows its text, and turns buttons and keys into the result
 * it passes to end_modal. create makes the controls, then calls update_layout, which measures the
 * text, sizes the window and places the buttons along the bottom margin. draw later paints into
 * the text rectangle that the layout stored, so both must select the same font. A theme change on
 * the root arrives in theme_changed, which either copies the theme into the controls again or
 * repeats the layout.
 */
#include "kdsdk/ui/widgets/message_popup.h"

#include <algorithm>

#include "kdsdk/ui/drawer.h"

namespace kdsdk::ui {

namespace {

constexpr std::uint64_t key_enter = 13;
constexpr std::uint64_t key_escape = 27;

// This range test holds only while the enum keeps the two-button sets contiguous. create and
// update_layout both ask it, so second_ is created and placed under the same condition.
bool has_two_buttons(msg_button_type t) { return t >= msg_buttons_ok_cancel && t <= msg_buttons_yes_cancel_no; }

const char* first_caption(msg_button_type t) {
    switch (t) {
    case msg_buttons_yes_no: return "YES";
    case msg_buttons_yes_cancel_no: return "YES (CANCEL)";
    default: return "OK";
    }
}

const char* second_caption(msg_button_type t) { return t == msg_buttons_ok_cancel ? "CANCEL" : "NO"; }

// The theme stores a plain integer. Anything but left or right becomes centre, so a stray value is
// not cast to the enum.
text_align popup_align(std::int32_t stored) {
    return stored == text_align_left || stored == text_align_right ? static_cast<text_align>(stored)
                                                                   : text_align_center;
}

// A null key matches no prefix. substr stops at the key's end, so a key shorter than the prefix
// simply compares unequal.
bool starts_with(const char* key, std::string_view prefix) {
    return key && std::string_view(key).substr(0, prefix.size()) == prefix;
}

}  // namespace

message_popup::message_popup(_vec2<int> size) : size_(size) {}

message_popup::~message_popup() = default;

void message_popup::create(window* owner, std::string_view title, std::string text, msg_button_type type) {
    // The height of 200 is provisional; update_layout replaces it once the text has been measured.
    const ivec4 start{0, 0, size_.x, 200};
    if (owner) {
        window::create(*owner, title, start, 0);
    } else {
        window::create(title, start, 0);
    }
    text_ = std::move(text);
    button_type_ = type;
    event_manager& ev = *event_manager::instance();
    ev.add_event(&root(), this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(&root(), this, event_type::theme_changed, [this](const event_info& e) {
        theme_changed(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(e.parameter)));
    });

    const ui::theme& t = root().theme();
    const _vec2<int> margins = t.get_style<_vec2<int>>("message_popup_window_margins");
    const int c = t.get_style<std::int32_t>("message_popup_component_margins");

    // The popup's keys starting with "checkbox_" and "button_" style its controls.
    check_box_.theme() = t;
    // The controls hold copies, so a later change to the root's theme has to be copied again,
    // which theme_changed does.
    first_.theme() = t;
    second_.theme() = t;

    check_box_.create(root(), {margins.x, 0, size_.x - 2 * margins.x, 20});
    check_box_.set_text("Do not show this again");
    do_not_show_ = false;
    // The box is given the address of the member that do_not_show_again reads, so the popup must
    // not move in memory while the box exists.
    check_box_.set_pointer(&do_not_show_);
    check_box_.set_type(check_box_box_text_centre, 5);
    check_box_.show(false);

    first_.create(root(), {margins.x, 0, button_size_.x, button_size_.y});
    first_.set_text(first_caption(type));
    ev.add_event(&first_, this, event_type::clicked, [this](const event_info&) { close(true); });
    if (has_two_buttons(type)) {
        second_.create(root(), {margins.x + button_size_.x + c, 0, button_size_.x, button_size_.y});
        second_.set_text(second_caption(type));
        ev.add_event(&second_, this, event_type::clicked, [this](const event_info&) { close(false); });
    }
    // With the first button focused from the start, Enter goes to that button unless the user
    // moves the focus.
    set_focus(&first_, focus_program);

    // The offset adds the bottom margin, one gap and the button row, which keeps the buttons'
    // strip free below the box: 20 + 10 + 30 = 60.
    check_box_.set_anchor(anchor_bottom, margins.y + c + button_size_.y);
    update_layout();
    ev.add_event(this, this, event_type::key_down, [this](const event_info& e) { key_pressed(e.parameter); });
}

void message_popup::update_layout() {
    ui::drawer* d = drawer();
    if (!d) return;
    const ui::theme& t = root().theme();
    const _vec2<int> margins = t.get_style<_vec2<int>>("message_popup_window_margins");
    const int mx = margins.x, my = margins.y;
    const int c = t.get_style<std::int32_t>("message_popup_component_margins");
    // A hidden box takes no height. No handler here lays out again when the box is shown, so call
    // update_layout after showing it.
    const int box_h = check_box_.is_visible(false) ? check_box_.rect().h : 0;

    int iw = 0, ih = 0, g = 0;
    const image_stream picture = t.get_style<image_stream>("message_popup_image");
    if (!picture.empty() && !image_.is_loaded()) image_.load_image(picture);
    if (!picture.empty() && image_.is_loaded()) {
        const _vec2<int> s = image_.get_size();
        iw = s.x;
        ih = s.y;
        // g is the text's extra indent, 0 without an image. With a margin of 20 and an image 50
        // wide it is 70, so the text starts at x 90, one margin to the right of the image.
        g = mx + iw;
    }

    d->set_text_font(t.get_style<std::string>("message_popup_font_name"), t.get_style<float>("message_popup_font_size"),
                     t.get_style<font_weight>("message_popup_font_weight"),
                     t.get_style<font_style>("message_popup_font_style"));
    // A width of 0 would mean "unbounded" to the drawer; a popup too narrow for its margins
    // still wraps at every word.
    const int wrap = std::max(size_.x - 2 * mx - g, 1);
    const _vec2<int> text_size = d->calc_text_size(text_, {wrap, 1000});
    const int tw = text_size.x, th = text_size.y;

    // Text that measures wider than the wrap width widens the window. With size 400, margin 20 and
    // g 70 the wrap is 290; a text width of 350 then gives 70 + 40 + 350 = 460.
    const int W = std::max(size_.x, g + 2 * mx + tw);
    // The taller of image and text sets the content height. Image 50, text 60, margins 20, gaps
    // 10, buttons 30 and no box give 60 + 40 + 20 + 30 = 150.
    const int H = std::max(ih, th) + 2 * my + 2 * c + button_size_.y + box_h;
    set_rect({0, 0, W, H});
    text_rect_ = {mx + g, my, W - 2 * mx - g, th};

    const int bw = button_size_.x, bh = button_size_.y;
    const int y = H - my - bh;
    const std::int32_t align = t.get_style<std::int32_t>("message_popup_button_align");
    if (button_type_ >= msg_buttons_ok && button_type_ <= msg_buttons_yes_cancel_no && align >= text_align_left &&
        align <= text_align_right) {
        if (!has_two_buttons(button_type_)) {
            const int x = align == text_align_left ? mx : align == text_align_center ? (W - bw) / 2 : W - bw - mx;
            first_.set_rect({x, y, bw, bh});
        } else {
            // These are the left-aligned positions. For W 400, buttons 100 wide, gap 10 and margin
            // 20, centring gives 95 and 205, right alignment 170 and 280; the gap stays 10.
            int x1 = mx, x2 = mx + bw + c;
            if (align == text_align_center) {
                x1 = (W - 2 * bw - c) / 2;
                x2 = x1 + bw + c;
            } else if (align == text_align_right) {
                x1 = W - 2 * bw - c - mx;
                x2 = W - bw - mx;
            }
            first_.set_rect({x1, y, bw, bh});
            second_.set_rect({x2, y, bw, bh});
        }
    }
    // Centring comes last because it needs the final size, and set_rect has just put the window at
    // 0, 0.
    center_window();
}

void message_popup::draw() {
    ui::drawer* d = drawer();
    if (!d) return;
    const ui::theme& t = root().theme();
    const _vec2<int> margins = t.get_style<_vec2<int>>("message_popup_window_margins");
    d->set_brush_color(t.get_style<vec4>("message_popup_back_color"));
    d->draw_rect({0, 0, root().rect().w, root().rect().h});
    if (image_.is_loaded()) d->draw_image(margins, image_);
    d->set_text_color(t.get_style<vec4>("message_popup_font_color"));
    d->set_text_font(t.get_style<std::string>("message_popup_font_name"), t.get_style<float>("message_popup_font_size"),
                     t.get_style<font_weight>("message_popup_font_weight"),
                     t.get_style<font_style>("message_popup_font_style"));
    d->set_text_format(popup_align(t.get_style<std::int32_t>("message_popup_text_align")), text_valign_top);
    d->draw_text(text_rect_, text_);
}

void message_popup::theme_changed(const char* key) {
    if (key && std::string_view(key) == "message_popup_image") {
        // The unload has to come first: update_layout loads the picture only while no image is
        // loaded.
        image_.unload();
        update_layout();
    } else if (starts_with(key, "checkbox_")) {
        check_box_.theme() = root().theme();
        // A copied theme raises no event of its own: the box lays itself out again here.
        check_box_.set_type(check_box_.type(), check_box_.spacing());
    } else if (starts_with(key, "button_")) {
        first_.theme() = root().theme();
        second_.theme() = root().theme();
        first_.update();
        second_.update();
    } else {
        // Any other key, null included, may change what was measured, so the whole layout runs
        // again.
        update_layout();
    }
}

void message_popup::close(bool first) { end_modal(first ? 1 : 0); }

void message_popup::key_pressed(std::uint64_t key) {
    if (key == key_escape) {
        // Escape answers 0 whatever has the focus, even when the popup has a single button.
        end_modal(0);
    } else if (key == key_enter) {
        // The focused button has already answered Enter with its own result (its clicked
        // handler ran first); answering again here would overwrite it.
        const widget* f = focused_widget();
        if (f == &first_ || (f == &second_ && second_.is_created())) return;
        end_modal(button_type_ == msg_buttons_ok ? 0 : 1);
    }
}

}  // namespace kdsdk::ui
