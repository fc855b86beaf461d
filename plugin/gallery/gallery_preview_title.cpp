/*
 * Draws a one-line caption from two strings fixed at construction: a file name and a size text.
 * Both are measured again at every draw, so the name gives way to the size text whenever the
 * caption's width changes. The colours come from a scheme held by plain pointer, which must
 * outlive its use here; nothing is drawn while it is null or no drawer is available.
 */
#include "plugin/gallery/gallery_preview_title.h"

#include <algorithm>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::vec4;

namespace {

constexpr const char* caption_font = "tahoma";
constexpr float caption_font_size = 12.0f;
// The size text starts this far after the (possibly cut) name.
constexpr int info_gap = 20;

}  // namespace

GalleryPreviewTitle::GalleryPreviewTitle(const kdsdk::file_path& path, kdsdk::_vec2<int> size,
                                         const EffectsColorScheme* scheme)
    : scheme_(scheme),
      name_(path.filename(false).to_string()),
      info_("Full: " + std::to_string(size.x) + "x" + std::to_string(size.y)) {
    ui::event_manager::instance()->add_event(this, this, ui::event_type::draw,
                                             [this](const ui::event_info&) { draw_title(); });
}

GalleryPreviewTitle::~GalleryPreviewTitle() = default;

void GalleryPreviewTitle::set_scheme(const EffectsColorScheme* scheme) {
    scheme_ = scheme;
    update();
}

void GalleryPreviewTitle::draw_title() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d || !scheme_) return;
    const int w = rect().w, h = rect().h;
    d->set_text_font(caption_font, caption_font_size, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    // With w = 200, a size text 90 wide and a name 150 wide, m is min(200 - 90 - 30, 150) = 80.
    // The size text then starts at 100 and ends at 190, 10 units short of the edge.
    const int nw = d->calc_text_size(name_).x;
    const int iw = d->calc_text_size(info_).x;
    // A caption too narrow even for the size text shows none of the name.
    const int m = std::max(std::min(w - iw - 30, nw), 0);
    const vec4 text = scheme_->gallery_text_color;
    const vec4 shadow{1.0f - text.r, 1.0f - text.g, 1.0f - text.b, 1.0f};

    // Each shadow is drawn before its text, so the text lies on top where the two overlap.
    d->set_text_color(shadow);
    d->draw_text_clipped({1, 1, nw, h}, {1, 1, m, 20}, name_);
    d->set_text_color(text);
    d->draw_text_clipped({0, 0, nw, h}, {0, 0, m, 20}, name_);
    // The dots sit in the gap between the cut at m and the size text at m + info_gap.
    if (m < nw) {
        d->set_text_color(shadow);
        d->draw_text({m + 1, 1, 20, h}, "...");
        d->set_text_color(text);
        d->draw_text({m, 0, 20, h}, "...");
    }
    d->set_text_color({shadow.r, shadow.g, shadow.b, 0.6f});
    d->draw_text({m + info_gap + 1, 1, 300, h}, info_);
    d->set_text_color({text.r, text.g, text.b, 0.6f});
    d->draw_text({m + info_gap, 0, 300, h}, info_);
}

}  // namespace quorix
