/*
 * Measures a title and a text, sizes the window to fit them and paints them inside a double frame.
 * show() stores the strings with their measured sizes, and draw() later places the lines from
 * those same sizes, so both pick their fonts through set_font(). Without a drawer the sizes stay
 * zero and the window shrinks to its margins.
 */
#include "kdsdk/ui/tooltip.h"

#include <algorithm>

namespace kdsdk::ui {

void tooltip::set_font(ui::drawer& d, bool for_title) {
    const ui::theme& t = styles();
    if (for_title) {
        d.set_text_font(
            t.get_style<std::string>("tooltip_title_font_name"), t.get_style<float>("tooltip_title_font_size"),
            t.get_style<font_weight>("tooltip_title_font_weight"), t.get_style<font_style>("tooltip_title_font_style"));
    } else {
        d.set_text_font(t.get_style<std::string>("tooltip_font_name"), t.get_style<float>("tooltip_font_size"),
                        t.get_style<font_weight>("tooltip_font_weight"), t.get_style<font_style>("tooltip_font_style"));
    }
}

void tooltip::show(_vec2<int> position, std::string_view title, std::string_view text) {
    title_ = title;
    text_ = text;
    // The separating gap exists only between two lines; a lone title or text gets no extra height.
    gap_ = !title_.empty() && !text_.empty() ? 2 : 0;
    title_size_ = text_size_ = {0, 0};
    if (ui::drawer* d = drawer()) {
        // Measuring uses the font currently set on the drawer, so each font is selected just
        // before its own string.
        set_font(*d, true);
        title_size_ = d->calc_text_size(title_);
        set_font(*d, false);
        text_size_ = d->calc_text_size(text_);
    }
    // A title of 80 x 14 over a text of 120 x 12 gives a content of 120 x 28 and a client area of
    // 136 x 36.
    content_size_ = {std::max(title_size_.x, text_size_.x), title_size_.y + text_size_.y + gap_};
    set_rect({position.x, position.y, content_size_.x + 16, content_size_.y + 8});
    show_no_focus();
    root().update(true);
}

void tooltip::hide() { window::show(false); }

void tooltip::draw() {
    ui::drawer* d = drawer();
    if (!d) return;
    const ui::theme& t = styles();
    const int w = root().rect().w, h = root().rect().h;
    d->set_brush_color(t.get_style<vec4>("tooltip_back_color"));
    d->draw_rect({0, 0, w, h});
    // The drawer insets a frame by half the pen width, so these are the lines from
    // (0.5, 0.5) to (w - 0.5, h - 0.5) and from (1.5, 1.5) to (w - 1.5, h - 1.5).
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(t.get_style<vec4>("tooltip_border_color"), 1.0f);
    d->draw_rect_border({0, 0, w, h});
    d->set_pen_color(t.get_style<vec4>("tooltip_border_color_1"), 1.0f);
    d->draw_rect_border({1, 1, w - 2, h - 2});
    d->set_text_format(text_align_left, text_valign_top);
    if (!title_.empty()) {
        d->set_text_color(t.get_style<vec4>("tooltip_title_font_color"));
        set_font(*d, true);
        d->draw_text({8, 4, w - 16, title_size_.y}, title_);
    }
    if (!text_.empty()) {
        d->set_text_color(t.get_style<vec4>("tooltip_font_color"));
        set_font(*d, false);
        // With a title 14 high above it, the text starts at 14 + 2 + 4 = 20; with no title it
        // starts at the top margin, 4.
        d->draw_text({8, title_size_.y + gap_ + 4, w - 16, text_size_.y}, text_);
    }
}

}  // namespace kdsdk::ui
