/*
 * Gives popup controls their look in two steps. The style functions set fonts and frames that
 * depend on no scheme; the colour functions write a scheme's colours into the theme and update the
 * control. For fields and buttons the two steps set different theme keys, so a new scheme can be
 * applied without styling again. Apart from these, a window can be resized while its corner holds
 * still.
 */
#include "plugin/preferences/preferences_popup_controls.h"

#include <cstdint>

#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

void style_popup_input(ui::input_box& box) {
    box.theme().set_style("input_font_name", "Arial");
    box.theme().set_style("input_font_size", 15.0f);
}

void style_popup_button(ui::generic_button& button) {
    ui::theme& t = button.theme();
    t.set_style("button_font_name", "Arial");
    t.set_style("button_font_weight", std::int32_t{ui::font_weight_normal});
    t.set_style("button_font_size", 12.0f);
    // A caller that wants a hover frame sets it after this call, or it is overwritten here.
    t.set_style("button_border_color_hover", vec4{0, 0, 0, 0});
    t.set_style("button_border_color_focus", vec4{0, 0, 0, 0});
}

void style_popup_check_box(ui::check_box& box, float font_size) {
    ui::theme& t = box.theme();
    t.set_style("checkbox_border_color_normal", vec4{0, 0, 0, 0});
    t.set_style("checkbox_border_color_hover", vec4{0, 0, 0, 0});
    t.set_style("checkbox_border_color_focus", vec4{0.255f, 0.584f, 0.753f, 1.0f});
    t.set_style("checkbox_font_name", "Arial");
    t.set_style("checkbox_font_size", font_size);
}

void color_popup_input(ui::input_box& box, const EffectsColorScheme& scheme, vec4 border,
                       std::string_view placeholder) {
    ui::theme& t = box.theme();
    t.set_style("default_back_color", scheme.button_back_color);
    t.set_style("input_font_color", scheme.input_text_color);
    t.set_style("input_font_default_text_color", scheme.input_hint_color);
    t.set_style("input_border_color", border);
    box.inside.set_placeholder(placeholder, true);
    box.update();
}

void color_popup_button(ui::generic_button& button, const EffectsColorScheme& scheme) {
    ui::theme& t = button.theme();
    t.set_style("button_font_color", scheme.button_text_color);
    t.set_style("button_font_color_hover", scheme.button_hover_text_color);
    t.set_style("button_color_normal", scheme.button_back_color);
    t.set_style("button_color_hover", scheme.button_hover_color);
    button.update();
}

void resize_keeping_place(ui::window& w, kdsdk::_vec2<int> size) {
    ui::native_window& n = w.native();
    const ivec4 before = n.get_frame_rect();
    // A DPI of zero or less counts as 96, which also keeps the division below from failing.
    const int dpi_x = n.dpi_x() > 0 ? n.dpi_x() : 96, dpi_y = n.dpi_y() > 0 ? n.dpi_y() : 96;
    // The integer division drops fractions: at 144 DPI pixel 101 becomes 67, which stands for
    // pixel 100.5.
    n.set_rect({before.x * 96 / dpi_x, before.y * 96 / dpi_y, size.x, size.y});
    const ivec4 after = n.get_frame_rect();
    // Corrects such a shift in physical pixels, the unit both frame rectangles were read in.
    if (after.x != before.x || after.y != before.y) n.move_frame_to({before.x, before.y});
}

}  // namespace quorix
