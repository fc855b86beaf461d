/*
 * Lays out a set of image files as a grid of panels, each with a size button and a caption, and
 * switches them between a fitted view and actual size. set_images tears down the old cells and
 * builds new ones; layout_cells only moves the existing ones after a resize. Cells, buttons,
 * captions, paths and fitted views sit in parallel vectors, so one index means the same image in
 * each. A button click is handled here, while a press on a cell goes to the owning window.
 */
#include "plugin/gallery/gallery_preview.h"

#include <algorithm>
#include <cmath>

#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/window.h"
#include "plugin/gallery/gallery_popup_window.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;

namespace {

constexpr kdsdk::vec4 transparent{0, 0, 0, 0};

using kdsdk::ui::events;

// The 26 is the 20-unit button plus a 6-unit margin. In a cell 200 wide the button spans 174 to
// 194 and the caption 10 to 170, which leaves 4 units between them.
ivec4 button_rect(int cell_width) { return {cell_width - 26, 6, 20, 20}; }
ivec4 caption_rect(int cell_width) { return {10, 10, cell_width - 40, 20}; }

}  // namespace

GalleryPreview::GalleryPreview(GalleryPopupWindow& owner) : owner_(owner) {}

GalleryPreview::~GalleryPreview() = default;

void GalleryPreview::draw() {
    ui::window* win = get_window();
    ui::drawer* d = win ? win->drawer() : nullptr;
    if (!d || !scheme_) return;
    d->set_brush_color(scheme_->gallery_back_color);
    d->draw_rect({0, 0, rect().w, rect().h});
}

void GalleryPreview::destroy_cells() {
    // A rebuild may run inside a handler of a cell (a command from its menu): the cells are
    // disposed of, their buttons and captions first.
    for (auto& b : cell_buttons_) ui::widget::dispose(std::move(b));
    // Captions and buttons are created as children of a cell, so they have to go before it.
    for (auto& c : captions_) ui::widget::dispose(std::move(c));
    for (auto& c : cells_) ui::widget::dispose(std::move(c));
    cell_buttons_.clear();
    captions_.clear();
    cells_.clear();
    paths_.clear();
    fit_views_.clear();
}

// n cells have n - 1 gaps between them, hence the one gap added back. With a width of 100, a gap
// of 4 and 3 columns, (100 - 12 + 4) / 3 gives 30. Columns and rows must not be zero here.
void GalleryPreview::compute_cell_size() {
    const int c = static_cast<int>(columns_), r = static_cast<int>(rows_);
    cell_width_ = (rect().w - cell_gap * c + cell_gap) / c;
    cell_height_ = (rect().h - cell_gap * r + cell_gap) / r;
}

// Steps to the next cell, row by row when arrangement_ is 1 and column by column otherwise. It
// wraps when the next cell would cross the panel's edge; the cell size is rounded down, so a full
// row or column still fits.
void GalleryPreview::next_position(kdsdk::_vec2<int>& at) const {
    if (arrangement_ == 1) {
        at.x += cell_width_ + cell_gap;
        if (at.x + cell_width_ > rect().w) {
            at.x = 0;
            at.y += cell_height_ + cell_gap;
        }
    } else {
        at.y += cell_height_ + cell_gap;
        if (at.y + cell_height_ > rect().h) {
            at.y = 0;
            at.x += cell_width_ + cell_gap;
        }
    }
}

// The button pictures the view a click leads to, not the present one: a cell at actual size shows
// the fit image.
void GalleryPreview::show_button_image(ui::generic_button& b, bool at_actual_size) {
    if (!scheme_) return;
    b.theme().set_style("button_back_image", at_actual_size ? scheme_->fit_image : scheme_->actual_size_image);
}

// The paths are taken by value because destroy_cells empties paths_, which toggle_arrangement
// passes in. Paths beyond max_cells are not shown.
void GalleryPreview::set_images(std::vector<kdsdk::file_path> paths) {
    destroy_cells();
    const std::size_t n = std::min(paths.size(), max_cells);
    if (n == 0) {
        // Zero here makes layout_cells return before it would divide by the counts.
        rows_ = columns_ = 0;
        update();
        return;
    }
    // The short side is the rounded square root, the long side n divided by it, rounded up. Five
    // images: 2.24 + 0.5 is cut to 2, and (5 + 2 - 1) / 2 gives 3, so a grid of 3 by 2.
    const std::uint32_t l = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(n)) + 0.5);
    const std::uint32_t long_side = std::max<std::uint32_t>((static_cast<std::uint32_t>(n) + l - 1) / l, 1);
    if (arrangement_ == 1) {
        columns_ = long_side;
        rows_ = std::max<std::uint32_t>(l, 1);
    } else {
        columns_ = std::max<std::uint32_t>(l, 1);
        rows_ = long_side;
    }
    compute_cell_size();

    ui::event_manager& ev = events();
    kdsdk::_vec2<int> at{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        paths_.push_back(paths[i]);

        auto cell = std::make_unique<ui::image_panel>();
        ui::image_panel& c = *cell;
        c.theme().set_style("default_back_color", scheme_ ? scheme_->preview_cell_back_color : transparent);
        c.create(*this, {at.x, at.y, cell_width_, cell_height_});
        // A file that fails to load still gets its cell, button and caption, which keeps the
        // vectors in step.
        if (c.image().load_image(paths[i])) c.image_size = c.image().get_size();
        c.update_view();
        // The captured reference outlives the move into cells_, since the panel itself stays where
        // it is on the heap.
        ev.add_event(&c, &owner_, ui::event_type::mouse_down,
                     [this, &c](const ui::event_info& e) { owner_.preview_mouse_down(&c, e.parameter); });
        cells_.push_back(std::move(cell));

        auto button = std::make_unique<ui::generic_button>();
        ui::generic_button& b = *button;
        for (const char* key :
             {"button_border_color_hover", "button_border_color_focus", "button_color_normal", "button_color_hover"}) {
            b.theme().set_style(key, transparent);
        }
        show_button_image(b, false);
        b.create(c, button_rect(cell_width_));
        ev.add_event(&b, this, ui::event_type::clicked,
                     [this](const ui::event_info& e) { toggle_cell_size(e.source); });
        cell_buttons_.push_back(std::move(button));

        auto caption = std::make_unique<GalleryPreviewTitle>(paths[i], c.image_size, scheme_);
        caption->create(c, caption_rect(cell_width_));
        caption->set_tooltip("", caption->name());
        caption->show(captions_visible_);
        captions_.push_back(std::move(caption));

        // Remembers the zoom left by the first update_view; both toggles return to it.
        fit_views_.push_back({c.zoom, 0, 0});
        next_position(at);
    }
    update();
}

void GalleryPreview::layout_cells() {
    if (columns_ == 0 || rows_ == 0) return;
    compute_cell_size();
    kdsdk::_vec2<int> at{0, 0};
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->set_rect({at.x, at.y, cell_width_, cell_height_});
        if (i < cell_buttons_.size()) {
            // Only the x position depends on the cell's width; the rest of the button's rectangle
            // is kept.
            const ivec4 r = cell_buttons_[i]->rect();
            cell_buttons_[i]->set_rect({cell_width_ - 26, r.y, r.w, r.h});
        }
        if (i < captions_.size()) captions_[i]->set_rect(caption_rect(cell_width_));
        next_position(at);
    }
    update();
}

// The pointers lead into the cells and dangle once the cells are rebuilt.
std::vector<ui::bitmap*> GalleryPreview::get_bitmaps() {
    std::vector<ui::bitmap*> out;
    for (auto& c : cells_) out.push_back(&c->image());
    return out;
}

// Matches by address, so only a bitmap owned by a present cell is found; otherwise the path is
// empty.
kdsdk::file_path GalleryPreview::path_of_bitmap(const ui::bitmap* b) const {
    for (std::size_t i = 0; i < cells_.size() && i < paths_.size(); ++i) {
        if (&cells_[i]->image() == b) return paths_[i];
    }
    return {};
}

// Any zoom other than exactly 1 goes to actual size first, including one reached with the wheel;
// only from 1 does the cell return to its fitted view.
void GalleryPreview::toggle_cell_size(const ui::event_object* button) {
    for (std::size_t i = 0; i < cell_buttons_.size() && i < cells_.size() && i < fit_views_.size(); ++i) {
        if (cell_buttons_[i].get() != button) continue;
        ui::image_panel& c = *cells_[i];
        // The button's image first: the view's update paints the cell at once, button included.
        if (c.zoom != 1.0f) {
            show_button_image(*cell_buttons_[i], true);
            c.zoom = 1.0f;
            c.update_view();
            c.offset = {0, 0};
            c.update_view();
        } else {
            show_button_image(*cell_buttons_[i], false);
            c.zoom = fit_views_[i].zoom;
            c.update_view();
            c.offset = {fit_views_[i].x, fit_views_[i].y};
            c.update_view();
        }
        return;
    }
}

// One cell away from actual size is enough to send them all there: zooms of 0.4, 1 and 0.5 all
// become 1, and the next call gives each cell its own fitted zoom back.
void GalleryPreview::toggle_all_sizes() {
    const std::size_t k = std::min({cells_.size(), captions_.size(), cell_buttons_.size(), fit_views_.size()});
    if (k == 0) return;
    const bool any_fitted = std::any_of(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(k),
                                        [](const auto& c) { return c->zoom != 1.0f; });
    for (std::size_t i = 0; i < k; ++i) {
        ui::image_panel& c = *cells_[i];
        show_button_image(*cell_buttons_[i], any_fitted);
        c.zoom = any_fitted ? 1.0f : fit_views_[i].zoom;
        c.offset = any_fitted ? kdsdk::_vec2<int>{0, 0} : kdsdk::_vec2<int>{fit_views_[i].x, fit_views_[i].y};
        c.update_view();
    }
}

// Sends a wheel event of one step to the cell under the pointer, so that cell's own wheel handling
// does the zooming. Nothing happens when the pointer is over no cell.
void GalleryPreview::zoom_step(bool in) {
    for (auto& c : cells_) {
        const kdsdk::_vec2<int> m = ui::mouse::get_position(c.get());
        if (m.x > 0 && m.x < c->rect().w && m.y > 0 && m.y < c->rect().h) {
            events().fire_event(c.get(), ui::event_type::mouse_wheel, ui::event_state_done, ui::default_agent,
                                ui::pack_double(in ? 1.0 : -1.0));
            return;
        }
    }
}

// Rebuilds the cells, so the images are loaded again and their zoom and offset start afresh.
void GalleryPreview::toggle_arrangement() {
    arrangement_ = arrangement_ == 0 ? 1 : 0;
    set_images(paths_);
}

void GalleryPreview::toggle_captions() {
    // The flag is kept because set_images applies it to the captions it creates later.
    captions_visible_ = !captions_visible_;
    for (auto& c : captions_) c->show(captions_visible_);
}

// The pointer is kept and read at each draw, so the scheme must outlive its use here. Null is
// stored too, but leaves the existing cells as they are and makes draw paint nothing.
void GalleryPreview::set_scheme(const EffectsColorScheme* s) {
    scheme_ = s;
    if (!s) return;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->theme().set_style("default_back_color", s->preview_cell_back_color);
        if (i < cell_buttons_.size()) show_button_image(*cell_buttons_[i], cells_[i]->zoom == 1.0f);
        if (i < captions_.size()) captions_[i]->set_scheme(s);
    }
    update();
}

}  // namespace quorix
