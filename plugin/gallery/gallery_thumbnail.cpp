/*
 * Fills a bitmap from a cached PNG or from the picture itself, and draws it as a tile with a
 * delete button that shows on hover. One constructor loads at once, the other leaves the work to
 * load_pending; both ways go through load_bitmap, which falls back to make_from_file. The button
 * is created when the tile's created event arrives, and a click on it only fires a capture_request
 * on the tile, so the deletion itself is left to whoever handles that event.
 */
#include "plugin/gallery/gallery_thumbnail.h"

#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/window.h"
#include "plugin/gallery/thumbnail_cache.h"

namespace quorix {

namespace ui = kdsdk::ui;

namespace {

// A picture so much taller than wide would make a thumbnail of gigabytes.
constexpr int max_thumbnail_height = 16384;

}  // namespace

GalleryThumbnail::GalleryThumbnail(const EffectsColorScheme* scheme, kdsdk::file_path path, std::int64_t time,
                                   kdsdk::blob_cache& cache)
    : bitmap_(std::make_unique<ui::bitmap>()), path_(std::move(path)), scheme_(scheme) {
    // Loading comes before the handlers are bound: if it throws, no handler holding this
    // half-built tile has been registered.
    load_bitmap(time, cache);
    bind_handlers();
}

GalleryThumbnail::GalleryThumbnail(const EffectsColorScheme* scheme, kdsdk::file_path path, std::int64_t time)
    : bitmap_(std::make_unique<ui::bitmap>()),
      path_(std::move(path)),
      scheme_(scheme),
      pending_(true),
      pending_time_(time) {
    bind_handlers();
}

bool GalleryThumbnail::load_pending(kdsdk::blob_cache& cache) {
    if (!pending_) return true;
    // Cleared before the load, so a tile gets one attempt, even when that attempt fails.
    pending_ = false;
    try {
        load_bitmap(pending_time_, cache);
    } catch (const std::exception&) {
        return false;
    }
    // The tile may already have been drawn without its image, so it has to be drawn again.
    update();
    return true;
}

void GalleryThumbnail::bind_handlers() {
    ui::event_manager& ev = *ui::event_manager::instance();
    // The button is made a child of this tile, so it waits until the tile itself has been created.
    ev.add_event(this, this, ui::event_type::created, [this](const ui::event_info&) { create_delete_button(); });
    ev.add_event(this, this, ui::event_type::draw, [this](const ui::event_info&) { draw_tile(); });
    ev.add_event(this, this, ui::event_type::mouse_enter, [this](const ui::event_info&) { delete_button_.show(true); });
    ev.add_event(this, this, ui::event_type::mouse_leave,
                 [this](const ui::event_info&) { delete_button_.show(false); });
    ev.add_event(this, this, ui::event_type::resized, [this](const ui::event_info&) { place_delete_button(); });
}

GalleryThumbnail::~GalleryThumbnail() = default;

void GalleryThumbnail::load_bitmap(std::int64_t time, kdsdk::blob_cache& cache) {
    // The key is the path alone and the time is kept inside the value, so a newer thumbnail
    // replaces the old one instead of adding a second entry.
    const std::string key = path_.to_string();
    // The bytes stay in this local because png is only a span and owns nothing.
    const std::vector<std::uint8_t> value = cache.get(key);
    const std::span<const std::uint8_t> png = thumbnail_png(value, time);
    // An empty span means there is no usable cached PNG for this time; a failed decode, whether
    // reported by false or by an exception, ends in the same fallback to the file.
    if (!png.empty()) {
        try {
            if (bitmap_->load_image(png.data(), png.size(), 1.0f)) {
                made_from_file_ = false;
                return;
            }
        } catch (const kd_exception&) {
            // A damaged value: made again below, and the new value replaces it.
        }
    }
    make_from_file(time, cache);
}

void GalleryThumbnail::make_from_file(std::int64_t time, kdsdk::blob_cache& cache) {
    // Set before anything can throw, so it also reads true after a failed attempt.
    made_from_file_ = true;
    if (!bitmap_->load_image(path_)) throw kd_exception("unable to create a bitmap from the format converter");
    const kdsdk::_vec2<int> size = bitmap_->get_size();
    const int h = thumbnail_height(size.x, size.y);
    // At 512 wide the limit of 16384 allows a thumbnail up to 32 times as tall as it is wide.
    // Checking before scale_to avoids allocating the huge bitmap, and nothing is cached for a
    // refused picture.
    if (h <= 0 || h > max_thumbnail_height) {
        throw kd_exception("unable to create a bitmap from the format converter");
    }
    // A picture that already has exactly the thumbnail's pixel size is kept as it is, with no
    // resampling.
    if (bitmap_->native().pixel_size() != kdsdk::_vec2<int>{thumbnail_width, h}) {
        bitmap_->scale_to({thumbnail_width, h});
    }
    const std::vector<std::uint8_t> encoded = bitmap_->encode_png();
    // Without a PNG the tile still shows its image; only the next scan makes it again.
    if (encoded.empty()) return;
    // The time is packed in with the PNG so that a later load_bitmap can tell whether the value
    // still fits the file.
    const std::vector<std::uint8_t> value = make_thumbnail_value(time, encoded);
    cache.put(path_.to_string(), value.data(), value.size());
}

void GalleryThumbnail::set_scheme(const EffectsColorScheme* scheme) {
    scheme_ = scheme;
    // With a null scheme the button keeps its former image, and draw_tile draws nothing until a
    // scheme is set again.
    if (scheme_) delete_button_.theme().set_style("button_back_image", scheme_->delete_image);
    update();
}

void GalleryThumbnail::create_delete_button() {
    const int w = rect().w, h = rect().h;
    ui::theme& t = delete_button_.theme();
    // Zero alpha hides the button's own borders and fill, leaving just its image over the
    // thumbnail.
    for (const char* key :
         {"button_border_color_hover", "button_border_color_focus", "button_color_normal", "button_color_hover"}) {
        t.set_style(key, kdsdk::vec4{0, 0, 0, 0});
    }
    // An 18-unit square placed 20 units in leaves a margin of 2: on a 200 x 120 tile it covers 180
    // to 198 across and 100 to 118 down. place_delete_button must use the same numbers.
    delete_button_.create(*this, {w - 20, h - 20, 18, 18});
    ui::event_manager& ev = *ui::event_manager::instance();
    ev.add_event(&delete_button_, this, ui::event_type::clicked, [this](const ui::event_info&) {
        ui::event_manager::instance()->fire_event(this, ui::event_type::capture_request, ui::event_state_done,
                                                  ui::default_agent, 1);
    });
    // The button covers part of the tile: leaving the tile for it must not hide it.
    ev.add_event(&delete_button_, this, ui::event_type::mouse_enter,
                 [this](const ui::event_info&) { delete_button_.show(true); });
    ev.add_event(&delete_button_, this, ui::event_type::mouse_leave,
                 [this](const ui::event_info&) { delete_button_.show(false); });
    delete_button_.show(false);
    if (scheme_) t.set_style("button_back_image", scheme_->delete_image);
}

void GalleryThumbnail::place_delete_button() {
    // A resize before creation needs no work, since create_delete_button takes the tile's size at
    // that moment.
    if (!delete_button_.is_created()) return;
    delete_button_.set_rect({rect().w - 20, rect().h - 20, 18, 18});
}

void GalleryThumbnail::draw_tile() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d || !scheme_) return;
    const int w = rect().w, h = rect().h;
    // The order is the stacking: background, image, then the selection frame, which the image
    // would otherwise cover.
    d->set_brush_color(scheme_->thumbnail_back_color);
    d->draw_rect({0, 0, w, h});
    d->draw_image({0, 0, w, h}, *bitmap_, false);
    if (selected) {
        d->set_pen_style(ui::pen_style_solid, ui::draw_aliased);
        d->set_pen_color(scheme_->selection_color, 1.0f);
        d->draw_rect_border({0, 0, w, h});
    }
}

}  // namespace quorix
