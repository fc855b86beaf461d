/*
 * Keeps one window for all drags: show_at stores what to draw and where the drag began, follow
 * moves the window, and the draw handler paints from the stored state. The tiles are held by plain
 * pointer and not owned, so they must stay alive as long as the ghost may be drawn.
 */
#include "plugin/gallery/gallery_thumbnail_drag.h"

#include <string>

#include "kdsdk/ui/drawer.h"
#include "plugin/gallery/gallery_platform.h"

namespace quorix {

namespace ui = kdsdk::ui;

GalleryThumbnailDrag::GalleryThumbnailDrag(ui::window& gallery) {
    create(gallery, title, {0, 0, size, size}, window_flags);
    ui::event_manager::instance()->add_event(&root(), this, ui::event_type::draw,
                                             [this](const ui::event_info&) { draw_ghost(); });
    set_window_opacity(native(), opacity);
}

GalleryThumbnailDrag::~GalleryThumbnailDrag() = default;

void GalleryThumbnailDrag::show_at(std::vector<GalleryThumbnail*> tiles, GalleryThumbnail* tile,
                                   kdsdk::_vec2<int> start, const EffectsColorScheme* scheme) {
    scheme_ = scheme;
    tiles_ = std::move(tiles);
    count_ = tiles_.size();
    ghost_tile_ = tile;
    start_ = start;
    // A press at (500, 400) puts the corner at (504, 296), so the 100-unit ghost ends at 396, 4
    // above the pointer.
    position_ = {start.x + offset.x, start.y + offset.y};
    set_rect({position_.x, position_.y, size, size});
    root().update();
}

void GalleryThumbnailDrag::follow(kdsdk::_vec2<int> cursor) {
    const kdsdk::ivec4 r = root().rect();
    // position_ and start_ stay as show_at left them, so their difference is a constant offset:
    // after that press, a cursor at (520, 390) gives (524, 286).
    set_rect({cursor.x + position_.x - start_.x, cursor.y + position_.y - start_.y, r.w, r.h});
}

void GalleryThumbnailDrag::draw_ghost() {
    ui::drawer* d = drawer();
    if (!d || tiles_.empty() || !ghost_tile_ || !scheme_) return;
    const int w = root().rect().w, h = root().rect().h;
    d->set_brush_color(scheme_->thumbnail_back_color);
    d->draw_rect({0, 0, w, h});
    if (ghost_tile_->bitmap().is_loaded()) d->draw_image({0, 0, w, h}, ghost_tile_->bitmap(), false);
    // A single capture gets no number.
    if (count_ < 2) return;
    const std::string number = std::to_string(count_);
    const kdsdk::vec4& text = scheme_->gallery_text_color;
    d->set_text_font("tahoma", 10, ui::font_weight_bold, ui::font_style_normal);
    d->set_text_format(ui::text_align_left, ui::text_valign_center);
    // The inverse colour goes first, one unit left and down, so the number stays readable over an
    // image of either brightness.
    d->set_text_color({1 - text.r, 1 - text.g, 1 - text.b, 1});
    d->draw_text({2, h - 19, 50, 20}, number);
    d->set_text_color(text);
    d->draw_text({3, h - 20, 50, 20}, number);
}

}  // namespace quorix
