/*
 * Paints the closed face of a drop-down box from colours copied out of a scheme and an arrow
 * loaded from it on demand. Setting a scheme refreshes the copies and drops the loaded arrow; the
 * next paint then loads the new one. Painting goes from the face to the arrow to the text, and an
 * item's text is split at its first bar into a main and a fainter extra part. The scheme is
 * borrowed and read again while painting, so it must outlive the box or be replaced first.
 */
#include "plugin/palette/effects_drop_down.h"

#include <algorithm>
#include <string_view>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;

namespace {

constexpr const char* box_font = "Arial";
constexpr float box_font_size = 12.0f;
// Texts are laid out this wide so that they stay on one line; the clip cuts them.
constexpr int wide = 1000;

// The layout box of a one-line text that is to show inside `clip` with the alignment: a
// wide box starting, centred or ending where the clip does.
ivec4 layout_for(ui::text_align align, const ivec4& clip) {
    // With a clip of x 4 and width 80, right alignment starts the box at 4 + 80 - 1000 = -916, so
    // it ends at 84 like the clip; centring starts it at 4 + 40 - 500 = -456, so both have their
    // middle at 44.
    switch (align) {
    case ui::text_align_left: return {clip.x, clip.y, wide, clip.h};
    case ui::text_align_right: return {clip.x + clip.w - wide, clip.y, wide, clip.h};
    default: return {clip.x + clip.w / 2 - wide / 2, clip.y, wide, clip.h};
    }
}

}  // namespace

EffectsDropDown::EffectsDropDown() = default;

EffectsDropDown::~EffectsDropDown() = default;

void EffectsDropDown::set_colors(const EffectsColorScheme* scheme) {
    // Null is stored as well, which makes draw return before it paints.
    color_scheme_ = scheme;
    if (!scheme) return;
    // The style change repaints a visible box.
    theme().set_style("default_back_color", scheme->button_back_color);
    hover_color_ = scheme->button_hover_color;
    text_color_ = scheme->button_text_color;
    extra_text_color_ = scheme->button_text_color;
    // An alpha of 0.6 becomes 0.3; the lower bound keeps a faint colour from going negative.
    extra_text_color_.a = std::max(0.0f, extra_text_color_.a - 0.3f);
    // draw loads an arrow only when none is loaded, so without this the old scheme's arrow would
    // stay.
    if (arrow_.is_loaded()) arrow_.unload();
    if (is_visible()) update();
}

void EffectsDropDown::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d || !color_scheme_) return;
    const int w = rect().w, h = rect().h;
    // A box 20 high reserves 24 at its right end for the arrow.
    const int arrow_area = static_cast<int>(h * 1.2);

    d->set_brush_color(is_hover() ? hover_color_ : theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, w, h});

    if (!arrow_.is_loaded() && arrow_.load_image(color_scheme_->choice_arrow_image)) arrow_size_ = arrow_.get_size();
    if (arrow_.is_loaded())
        d->draw_image({(arrow_area - arrow_size_.x) / 2 + w - arrow_area, (h - arrow_size_.y) / 2}, arrow_);

    const int index = selected_index();
    // No selection or an index past the items counts as empty text, which leaves just the face and
    // the arrow.
    const std::string_view text =
        index >= 0 && index < static_cast<int>(items().size()) ? std::string_view(items()[index].text) : "";
    if (text.empty()) return;
    const std::int32_t stored = theme().get_style<std::int32_t>("dropdown_text_align");
    const ui::text_align align = stored == ui::text_align_left || stored == ui::text_align_right
                                     ? static_cast<ui::text_align>(stored)
                                     : ui::text_align_center;
    const int mx = text_margin_x, my = text_margin_y;
    const int inner_h = h - 2 * my;

    // The font is set before the measuring below, which depends on it.
    d->set_text_font(box_font, box_font_size, ui::font_weight_normal, ui::font_style_normal);
    std::string_view main = text;
    if (const std::size_t bar = text.find('|'); bar != std::string_view::npos) {
        main = text.substr(0, bar);
        const std::string_view extra = text.substr(bar + 1);
        // With w 200, margin 4, arrow area 24, main 60 and extra 30 wide, the extra part starts at
        // max(142, 64) = 142.
        const int main_w = d->calc_text_size(main).x;
        const int extra_w = d->calc_text_size(extra).x;
        // Right-aligned before the arrow, but never over the main text.
        const int x = std::max(w - mx - arrow_area - extra_w, mx + main_w);
        d->set_text_color(extra_text_color_);
        d->set_text_format(ui::text_align_left, ui::text_valign_center);
        d->draw_text_clipped({x, my, wide, inner_h}, {x, my, std::max(w - 2 * mx - arrow_area - main_w, 0), inner_h},
                             extra);
    }
    const ivec4 clip{mx, my, std::max(w - arrow_area - 2 * mx, 0), inner_h};
    d->set_text_color(text_color_);
    d->set_text_format(align, ui::text_valign_center);
    d->draw_text_clipped(layout_for(align, clip), clip, main);
}

}  // namespace quorix
