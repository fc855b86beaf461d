/*
 * Paints a scroll bar in a colour scheme's colours: set_colors stores them, and the two draw
 * methods read them at each paint, drawing nothing without a window or drawer.
 */
#include "plugin/palette/effects_scroll_bar.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

EffectsScrollBar::~EffectsScrollBar() = default;

void EffectsScrollBar::set_colors(const EffectsColorScheme& scheme) {
    bar_color = scheme.scroll_bar_color;
    grip_color = scheme.scroll_grip_color;
    theme().set_style("default_back_color", scheme.list_area_color);
    // The colours are already stored, so a bar skipped here still uses them when it is next drawn.
    if (is_visible(true)) update();
}

void EffectsScrollBar::draw_background(ivec4 r) {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    // Fills the whole widget from its own origin, whatever r holds.
    d->draw_rect({0, 0, rect().w, rect().h});
}

void EffectsScrollBar::draw_bar(ivec4 r) {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    d->set_brush_color(bar_color);
    d->draw_rect(r);
    // The drawer puts 1-unit lines on pixel centres.
    d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d->set_pen_color(grip_color, 1.0f);
    if (type() == ui::scroll_vertical) {
        // Three grip lines centred on the bar: with r.y 20 and r.h 40, c is 40 and the lines lie
        // at 37, 40 and 43.
        const int c = r.h / 2 + r.y;
        for (int y : {c - 3, c, c + 3}) d->draw_line({4, y}, {r.w - 4, y});
    } else {
        const int c = r.w / 2 + r.x;
        for (int x : {c - 3, c, c + 3}) d->draw_line({x, 4}, {x, r.h - 4});
    }
}

}  // namespace quorix
