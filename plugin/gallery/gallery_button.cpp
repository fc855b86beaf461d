/*
 * Paints a header button from its theme's styles: fill, hover and focus borders, icon, caption and
 * a half-transparent suffix. The draw method takes colours and the icon frame from the button's
 * state, measures caption and suffix, and centres the group in the button. The count text is built
 * by selection_count_suffix and handed over through set_suffix, which stores it and asks for a
 * repaint.
 */
#include "plugin/gallery/gallery_button.h"

#include <algorithm>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;

std::string selection_count_suffix(std::size_t selected) {
    if (selected < 2) return {};
    return "(" + (selected < 100 ? std::to_string(selected) : std::string("99+")) + ")";
}

GalleryButton::~GalleryButton() = default;

void GalleryButton::set_suffix(std::string suffix) {
    suffix_ = std::move(suffix);
    update();
}

void GalleryButton::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;

    // Toggled wins over hover. Pressing does not change the fill; it shows in the font colour and
    // the icon frame further down.
    d->set_brush_color(t.get_style<kdsdk::vec4>(is_toggled() ? "button_color_toggle"
                                                : is_hover() ? "button_color_hover"
                                                             : "button_color_normal"));
    d->draw_rect({0, 0, w, h});

    kdsdk::vec4 text_colour = t.get_style<kdsdk::vec4>("button_font_color");
    int icon_w = 0, icon_h = 0, frame = 0;
    const bool icon = load_back_image();
    if (icon) {
        const int frames = std::max(t.get_style<ui::image_stream>("button_back_image").frame_count, 1);
        icon_w = image_frame_rect().w;
        icon_h = image_frame_rect().h;
        bool disabled = false;
        // The button counts as disabled as soon as one of its ancestors is.
        for (const ui::widget* p = this; p; p = p->parent()) disabled = disabled || !p->is_enabled();
        // Later lines win: pressed over disabled over hover. A state whose frame the image lacks
        // keeps the earlier choice, so a one-frame icon stays at frame 0.
        if ((is_hover() || is_toggled()) && frames >= 2) frame = 1;
        if (disabled && frames >= 3) frame = 2;
        if (is_pressed() && frames >= 4) frame = 3;
    }
    if (is_hover()) {
        d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
        d->set_pen_color(t.get_style<kdsdk::vec4>("button_border_color_hover"), 1.0f);
        d->draw_rect_border({0, 0, w, h});
        text_colour = t.get_style<kdsdk::vec4>("button_font_color_hover");
    }
    if (is_pressed()) text_colour = t.get_style<kdsdk::vec4>("button_font_color_pressed");
    if (win->focused_widget() == this) {
        d->set_pen_style(ui::pen_style_dotted, ui::draw_aliased);
        d->set_pen_color(t.get_style<kdsdk::vec4>("button_border_color_focus"), 1.0f);
        d->draw_rect_border({0, 0, w, h});
    }

    d->set_text_font(t.get_style<std::string>("button_font_name"), t.get_style<float>("button_font_size"),
                     t.get_style<ui::font_weight>("button_font_weight"),
                     t.get_style<ui::font_style>("button_font_style"));
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    const int cw = d->calc_text_size(text()).x;
    const int sw = d->calc_text_size(suffix_).x;
    // The 9 is 5 between icon and caption plus 4 before the suffix. With w 90, icon 16, caption 36
    // and suffix 16, x0 is 13 / 2 = 6, the caption starts at 27 and the suffix at 67.
    const int x0 = (w - cw - icon_w - sw - 9) / 2;

    d->set_text_color(text_colour);
    d->draw_text({x0 + icon_w + 5, 0, w, h}, text());
    kdsdk::vec4 dimmed = t.get_style<kdsdk::vec4>("button_font_color");
    dimmed.a = 0.5f;
    d->set_text_color(dimmed);
    d->draw_text({x0 + icon_w + cw + 9, 0, w, h}, suffix_);
    if (icon) d->draw_image({x0, (h - icon_h) / 2}, back_image(), {0, frame * icon_h, icon_w, icon_h});
}

}  // namespace quorix
