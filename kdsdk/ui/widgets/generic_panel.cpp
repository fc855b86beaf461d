#include "kdsdk/ui/widgets/generic_panel.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

generic_panel::generic_panel() {
    event_manager::instance()->add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
}

generic_panel::~generic_panel() = default;

void generic_panel::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    const int w = rect().w, h = rect().h;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});
    // The drawer insets the frame by half the pen width: (wd/2, wd/2) to (w - wd/2, h - wd/2).
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(theme().get_style<vec4>("default_border_color"), theme().get_style<float>("default_border_width"));
    d->draw_rect_border({0, 0, w, h});
}

}  // namespace kdsdk::ui
