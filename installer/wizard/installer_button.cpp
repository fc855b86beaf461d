/*
 * Draws the button and keeps its frame colour in step with the mouse. The constructor registers
 * draw, enter and leave handlers; enter and leave only store a colour and ask for a repaint, and
 * draw uses whatever is stored at that time.
 */
#include "installer/wizard/installer_button.h"

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace installer {

using namespace kdsdk::ui;

namespace {
const kdsdk::vec4 normal_border{0.4f, 0.4f, 0.4f, 1.0f};
const kdsdk::vec4 hover_border{0.6f, 0.6f, 0.6f, 1.0f};
}  // namespace

InstallerButton::InstallerButton() {
    event_manager& ev = *event_manager::instance();
    ev.add_event(this, this, event_type::draw, [this](const event_info&) { draw(); });
    ev.add_event(this, this, event_type::mouse_enter, [this](const event_info&) { mouse_enter(); });
    ev.add_event(this, this, event_type::mouse_leave, [this](const event_info&) { mouse_leave(); });
}

InstallerButton::~InstallerButton() = default;

void InstallerButton::set_text(std::string text) {
    caption = std::move(text);
    update();
}

void InstallerButton::mouse_enter() {
    border_color = hover_border;
    update();
}

void InstallerButton::mouse_leave() {
    border_color = normal_border;
    update();
}

void InstallerButton::draw() {
    // Without a window or a drawer there is nothing to paint on, so the call does nothing.
    drawer* d = get_window() ? get_window()->drawer() : nullptr;
    if (!d) return;
    kdsdk::vec4 fill{0.212f, 0.212f, 0.212f, 1.0f};
    kdsdk::vec4 text{0.831f, 0.831f, 0.831f, 1.0f};
    // Disabled state is read at each draw rather than stored: the fill gets darker and the caption
    // drops to half opacity.
    if (!accepts_input()) {
        fill = {0.157f, 0.157f, 0.157f, 1.0f};
        text = {0.831f, 0.831f, 0.831f, 0.5f};
        // A button disabled under the mouse gets no leave: it must not keep the hover frame.
        border_color = normal_border;
    }
    // Drawing starts at 0, 0 and takes only the size from rect(), not its position.
    const kdsdk::ivec4 all{0, 0, rect().w, rect().h};
    d->set_brush_color(fill);
    d->draw_rect(all);
    d->set_pen_color(border_color, 1.0f);
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->draw_rect_border(all);
    d->set_text_font("Tahoma", 11.0f, font_weight_normal, font_style_normal);
    d->set_text_format(text_align_center, text_valign_center);
    d->set_text_color(text);
    d->draw_text(all, caption);
}

}  // namespace installer
