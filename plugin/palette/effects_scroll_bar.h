#pragma once
// The scroll bar of the palette's result list and of the preferences lists: a flat thumb with
// three grip lines on a background of the list area's colour, in the colour scheme's colours.

#include "kdsdk/ui/widgets/scroll_bar.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class EffectsScrollBar : public kdsdk::ui::scroll_bar {
public:
    EffectsScrollBar(kdsdk::ui::scroll_type type, bool has_buttons) : scroll_bar(type, has_buttons) {}
    ~EffectsScrollBar() override;

    void draw_bar(kdsdk::ivec4 rect) override;
    void draw_background(kdsdk::ivec4 rect) override;

    // Thumb, grip lines and background from the scheme; redraws when visible.
    void set_colors(const EffectsColorScheme& scheme);

    kdsdk::vec4 bar_color{0, 0, 0, 0};
    kdsdk::vec4 grip_color{0, 0, 0, 0};
};

}  // namespace quorix
