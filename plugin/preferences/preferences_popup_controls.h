#pragma once
// The look the preferences' small modal popups share: their text fields and their OK and
// Cancel buttons, styled once at construction and coloured by the scheme in use.

#include <string_view>

#include "kdsdk/ui/types.h"
#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

// The popups' client width; the controls are placed from it.
inline constexpr int popup_width = 300;
inline constexpr int popup_start_height = 75;

// Arial 15.
void style_popup_input(kdsdk::ui::input_box& box);
// Arial 12 in normal weight, without the hover and focus frames.
void style_popup_button(kdsdk::ui::generic_button& button);
// Arial at the size given, framed only while it has the focus.
void style_popup_check_box(kdsdk::ui::check_box& box, float font_size);

// The field's face, text, placeholder (shown while focused too) and border.
void color_popup_input(kdsdk::ui::input_box& box, const EffectsColorScheme& scheme, kdsdk::vec4 border,
                       std::string_view placeholder);
void color_popup_button(kdsdk::ui::generic_button& button, const EffectsColorScheme& scheme);

// Moves and resizes the window so that its top-left pixel stays where it is: the logical
// position may not name that pixel exactly at every DPI.
void resize_keeping_place(kdsdk::ui::window& w, kdsdk::_vec2<int> client_size);

}  // namespace quorix
