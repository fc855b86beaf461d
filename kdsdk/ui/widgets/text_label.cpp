/*
 * Paints a text label and, when asked, sizes it to its text. The constructor hooks the draw and
 * theme events; set_text and a theme change both go through check_size and then ask for a repaint.
 * Measuring and painting both call apply_font first, so the measured size belongs to the font that
 * is painted.
 */
#include "kdsdk/ui/widgets/text_label.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

text_align label_text_align(std::int32_t stored) {
    // The case list is the range check before the cast: a new alignment value without a case here
    // would be centred.
    switch (stored) {
    case text_align_left:
    case text_align_center:
    case text_align_right: return static_cast<text_align>(stored);
    default: return text_align_center;
    }
}

text_valign label_text_valign(std::int32_t stored) {
    switch (stored) {
    case text_valign_center:
    case text_valign_top:
    case text_valign_bottom: return static_cast<text_valign>(stored);
    default: return text_valign_center;
    }
}

text_label::text_label() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info&) { theme_changed(); });
}

text_label::~text_label() = default;

void text_label::set_text(std::string text, bool fit_width, bool fit_height) {
    fit_width_ = fit_width;
    fit_height_ = fit_height;
    text_ = std::move(text);
    check_size();
    update();
}

// Dereferences the window and its drawer unchecked, so callers test both first.
void text_label::apply_font() {
    ui::drawer& d = *get_window()->drawer();
    const ui::theme& t = theme();
    d.set_text_font(t.get_style<std::string>("label_font_name"), t.get_style<float>("label_font_size"),
                    t.get_style<font_weight>("label_font_weight"), t.get_style<font_style>("label_font_style"));
    d.set_text_format(label_text_align(t.get_style<std::int32_t>("label_text_align")),
                      label_text_valign(t.get_style<std::int32_t>("label_text_valign")));
}

void text_label::check_size() {
    // A label filled before it has a window keeps its size until check_size runs again.
    if (!fit_width_ && !fit_height_) return;
    window* win = get_window();
    if (!win || !win->drawer()) return;
    apply_font();
    // With only fit_height set and a 200 by 30 rect, the limits are {200, 0}; a measured height of
    // 48 gives a 200 by 48 rect.
    const ivec4 r = rect();
    // A maximum of 0 leaves that axis unbounded.
    const _vec2<int> size = win->drawer()->calc_text_size(text_, {fit_width_ ? 0 : r.w, fit_height_ ? 0 : r.h},
                                                          formatted ? formats : std::vector<text_full_format>{});
    set_rect({r.x, r.y, fit_width_ ? size.x : r.w, fit_height_ ? size.y : r.h});
}

void text_label::theme_changed() {
    check_size();
    update();
}

void text_label::draw() {
    window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;
    d->set_brush_color(t.get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});
    // A 1-unit pen is inset by half its width: (0.5, 0.5) to (w - 0.5, h - 0.5).
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(t.get_style<vec4>("default_border_color"), 1.0f);
    d->draw_rect_border({0, 0, w, h});
    vec4 colour = t.get_style<vec4>("label_font_color");
    // Replaces the theme's alpha instead of scaling it: 1.0 and 0.8 both become 0.5.
    if (!accepts_input()) colour.a = 0.5f;
    d->set_text_color(colour);
    apply_font();
    if (formatted) {
        d->draw_text({0, 0, w, h}, text_, formats);
    } else {
        d->draw_text({0, 0, w, h}, text_);
    }
}

}  // namespace kdsdk::ui
