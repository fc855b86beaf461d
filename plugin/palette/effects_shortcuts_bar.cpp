/*
 * Builds and paints the row of effect shortcut buttons. rebuild turns the filled slots into child
 * buttons, copies the scheme's colours into each button's theme and ties its mouse press to the
 * owning popup window. Painting is split: the bar draws the ground, the top border and the
 * separators, while each button draws its own label, number and hover ground from the styles
 * rebuild set. A change of slots or scheme therefore reaches the buttons only through another
 * rebuild.
 */
#include "plugin/palette/effects_shortcuts_bar.h"

#include <string>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_popup_window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::vec4;

namespace {

constexpr const char* shortcut_font = "Trebuchet MS";
constexpr float label_font_size = 14.0f;
constexpr float number_font_size = 10.0f;
// The label stands on this line; the number hangs below it.
constexpr int label_bottom = 20;
// The separators end this far from the bar's top and bottom.
constexpr int separator_inset_top = 7;
constexpr int separator_inset_bottom = 7;
// Separators follow the first eight buttons at most, so a ninth button ends the row without one.
constexpr std::size_t separated_buttons = 8;

using kdsdk::ui::events;

}  // namespace

EffectsShorcutButton::~EffectsShorcutButton() = default;

// Coordinates are relative to the button, so its own rect supplies only width and height. Without
// a window or drawer there is nothing to paint on and the call returns.
void EffectsShorcutButton::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;
    vec4 label_colour = t.get_style<vec4>("button_font_color");
    const vec4 number_colour = t.get_style<vec4>("button_font_color_numbers");
    if (is_hover()) {
        label_colour = t.get_style<vec4>("button_font_color_hover");
        d->set_brush_color(t.get_style<vec4>("button_back_color_hover"));
        d->draw_rect({0, 0, w, h});
    }
    // Tested after hover so that the pressed colour wins when both hold; the hover ground painted
    // above stays.
    if (is_pressed()) label_colour = t.get_style<vec4>("button_font_color_pressed");

    d->set_text_font(shortcut_font, label_font_size, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(label_colour);
    d->set_text_format(ui::text_align_center, ui::text_valign_bottom);
    d->draw_text({0, 0, w, label_bottom}, text());

    d->set_text_font(shortcut_font, number_font_size, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_color(number_colour);
    d->set_text_format(ui::text_align_center, ui::text_valign_top);
    d->draw_text({0, label_bottom, w, h - label_bottom}, std::to_string(number));
}

EffectsShortcutsBar::~EffectsShortcutsBar() = default;

void EffectsShortcutsBar::rebuild(const std::vector<EffectListEntry>& slots, const EffectsColorScheme* scheme) {
    // A rebuild asked for from a button's own handler must not free that button under it.
    for (std::unique_ptr<EffectsShorcutButton>& b : buttons_) ui::widget::dispose(std::move(b));
    buttons_.clear();

    // Buttons start at 1, 45, 89 and so on: each is 43 wide and the step is 44, which leaves one
    // free unit for the separator.
    int x = 1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const EffectListEntry& slot = slots[i];
        // Skipping leaves x alone but i still counts, so with only slots 1 and 3 filled the
        // buttons stand at 1 and 45 and show the numbers 1 and 3.
        if (!slot.effect) continue;
        auto button = std::make_unique<EffectsShorcutButton>(i + 1);
        button->set_name("shortcut_button");
        button->create(*this, {x, 1, button_width, button_height});
        button->set_text(slot.key);
        button->update();
        // Without a scheme the button keeps the styles its theme already has.
        if (scheme) {
            ui::theme& t = button->theme();
            t.set_style("button_font_color", scheme->shortcut_label_color);
            t.set_style("button_font_color_hover", scheme->shortcut_label_hover_color);
            t.set_style("button_font_color_pressed", scheme->shortcut_label_hover_color);
            t.set_style("button_font_color_numbers", scheme->shortcut_number_color);
            t.set_style("button_back_color_hover", scheme->shortcut_hover_back_color);
        }
        if (ui::window* win = get_window()) win->set_tooltip(button.get(), {0, 0, 0, 0}, "", slot.effect->name);
        if (owner_) {
            // The handler captures a copy of the pointer, not the bar, so it does not reach
            // through the bar when it runs. The owner must still be alive whenever a button can be
            // pressed.
            EffectsPopupWindow* owner = owner_;
            events().add_event(button.get(), owner, ui::event_type::mouse_down,
                               [owner](const ui::event_info& e) { owner->choose_shortcut(e); });
        }
        // Moving the unique_ptr leaves the button at its address, so the pointers handed to the
        // tooltip and the event table above stay valid.
        buttons_.push_back(std::move(button));
        x += button_step;
    }
}

void EffectsShortcutsBar::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d) return;
    const ui::theme& t = theme();
    const int w = rect().w, h = rect().h;
    d->set_brush_color(t.get_style<vec4>("default_back_color"));
    d->draw_rect({1, 0, w - 2, h - 1});
    // 1-unit lines fall on pixel centres: the drawer adds the half unit.
    d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
    d->set_pen_color(t.get_style<vec4>("other_border_color"), 1.0f);
    d->draw_line({1, 0}, {w - 1, 0});
    d->set_pen_color(t.get_style<vec4>("separator_line_color"), 1.0f);
    for (std::size_t i = 0; i < buttons_.size() && i < separated_buttons; ++i) {
        const kdsdk::ivec4 r = buttons_[i]->rect();
        // The button's right edge is the free unit before the next button: 1 + 43 = 44 for the
        // first, with the second starting at 45.
        const int x = r.x + r.w;
        d->draw_line({x, separator_inset_top}, {x, h - separator_inset_bottom});
    }
}

}  // namespace quorix
