/*
 * Builds a small window over the gallery and paints one centred line of text on it from a draw
 * handler on its root; without a scheme that handler paints nothing.
 */
#include "plugin/gallery/gallery_info_popup.h"

#include "kdsdk/ui/drawer.h"

namespace quorix {

namespace ui = kdsdk::ui;

GalleryInfoPopup::GalleryInfoPopup(ui::window& gallery, const EffectsColorScheme* scheme_) : scheme(scheme_) {
    create(gallery, "", {0, 0, 240, 40}, ui::style_frameless | ui::style_popup | ui::style_caption);
    if (scheme) root().theme().set_style("default_back_color", scheme->popup_back_color);
    ui::event_manager::instance()->add_event(&root(), this, ui::event_type::draw,
                                             [this](const ui::event_info&) { draw_info(); });
    center_window();
}

GalleryInfoPopup::~GalleryInfoPopup() = default;

void GalleryInfoPopup::draw_info() {
    ui::drawer* d = drawer();
    if (!d || !scheme) return;
    d->set_brush_color(scheme->popup_back_color);
    d->draw_rect({0, 0, root().rect().w, root().rect().h});
    d->set_text_font("Arial", 12, ui::font_weight_normal, ui::font_style_normal);
    d->set_text_format(ui::text_align_center, ui::text_valign_center);
    d->set_text_color(scheme->popup_text_color);
    // The 20 on either side of the 200 fill the window's width of 240. The text pointer is read at
    // each draw and not owned, so its string must outlive the note.
    d->draw_text({20, 0, 200, 40}, text);
}

}  // namespace quorix
