#pragma once
// The toolkit's drop-down box painted in a colour scheme: a flat face that lights up under the
// mouse, the scheme's arrow at the right end, and an item text "main|extra" with the extra
// part right-aligned before the arrow in a fainter colour. Nothing is painted until a scheme
// is set.

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widgets/drop_down_box.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class EffectsDropDown : public kdsdk::ui::drop_down_box {
public:
    EffectsDropDown();
    ~EffectsDropDown() override;

    // Takes the scheme's colours and, at its next paint, the scheme's arrow.
    void set_colors(const EffectsColorScheme* scheme);
    void draw() override;

    const kdsdk::vec4& hover_color() const { return hover_color_; }
    const kdsdk::vec4& text_color() const { return text_color_; }
    const kdsdk::vec4& extra_text_color() const { return extra_text_color_; }

private:
    kdsdk::ui::bitmap arrow_;
    kdsdk::vec4 hover_color_{0, 0, 0, 0};
    kdsdk::vec4 text_color_{0, 0, 0, 0};
    kdsdk::vec4 extra_text_color_{0, 0, 0, 0};
    kdsdk::_vec2<int> arrow_size_{0, 0};
    const EffectsColorScheme* color_scheme_ = nullptr;
};

}  // namespace quorix
