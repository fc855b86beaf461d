/*
 * Frames an editor and its clipping panel with the theme's margins and passes focus on to the
 * editor. The constructor only registers for created; on_create then wires the other events, reads
 * the margins and creates margins_panel before inside, which needs it as parent. Later a size
 * change touches only the panel and leaves the editor to follow in its own parent_resized handler,
 * while a margin change lays out both again.
 */
#include "kdsdk/ui/widgets/input_box.h"

#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace kdsdk::ui {

input_box::input_box() : inside(*this) {
    // The box's own colour wins over the default table; the editor inverts it for its caret.
    set_background({0.1f, 0.1f, 0.1f, 1.0f});
    set_tab_stop(true);
    event_manager::instance()->add_event(this, this, event_type::created, [this](const event_info&) { on_create(); });
}

input_box::~input_box() = default;

void input_box::on_create() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::resized, [this](const event_info& e) { on_resized(e.parameter); });
    // Clicking or tabbing onto the box lands in the editor.
    ev.add_event(this, this, event_type::focus_gained, [this](const event_info&) {
        if (window* win = get_window()) win->set_focus(&inside, focus_program);
    });
    ev.add_event(this, this, event_type::theme_changed, [this](const event_info& e) { on_theme_changed(e.parameter); });

    margins_panel.set_name(name() + "margins");
    inside.set_name(name() + "inside");
    margins_ = theme().get_style<_vec2<int>>("input_inside_margins");
    const int w = rect().w, h = rect().h;
    const int mx = margins_.x, my = margins_.y;
    // The panel is one unit wider than the editor, since a caret at the editor's right end is
    // drawn in the column just past it. A box 200 wide with a margin of 5 gives 191 and 190.
    margins_panel.create(*this, {mx, my, w - 2 * mx + 1, h - 2 * my});
    inside.create(margins_panel, {0, 0, w - 2 * mx, h - 2 * my});
}

void input_box::place_children() {
    const int w = rect().w, h = rect().h;
    const int mx = margins_.x, my = margins_.y;
    margins_panel.set_rect({mx, my, w - 2 * mx + 1, h - 2 * my});
    inside.set_rect({0, 0, w - 2 * mx, h - 2 * my});
}

void input_box::on_resized(std::uint64_t old_size) {
    const _vec2<int> old = unpack_point(old_size);
    const ivec4 m = margins_panel.rect();
    // Adds the difference and leaves inside alone, which keeps its scroll position; place_children
    // would put it back to x = 0.
    margins_panel.set_rect({m.x, m.y, m.w + rect().w - old.x, m.h + rect().h - old.y});
}

void input_box::on_theme_changed(std::uint64_t key) {
    const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(key));
    if (text && std::string_view(text) == "input_inside_margins") {
        margins_ = theme().get_style<_vec2<int>>("input_inside_margins");
        if (margins_panel.is_created()) place_children();
    }
    update();
    if (inside.is_created()) {
        // A font key can change the text widths, so the caret's x is measured anew before the
        // editor's width is fitted.
        inside.scroll_to_caret();
        inside.update_width();
        inside.update();
    }
}

void input_box::draw() {
    ui::drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    const int w = rect().w, h = rect().h;
    d->set_brush_color(theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});
    // A 1-unit pen is inset by half its width: (0.5, 0.5) to (w - 0.5, h - 0.5).
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->set_pen_color(theme().get_style<vec4>("input_border_color"), 1.0f);
    d->draw_rect_border({0, 0, w, h});
}

}  // namespace kdsdk::ui
