#pragma once
// The gallery's preview side: the first four selected images, each in a cell of its own that
// zooms with the wheel (or "+" and "-") around the mouse and pans by dragging, with a caption
// and a button that switches the cell between 100 % and the view it had when its image was
// fitted. One image fills the side; two stand one above the other (arrangement 0) or side by
// side (arrangement 1); three or four fill a 2 x 2 grid. Cells are 2 units apart, and the
// gaps show the gallery's background.

#include <cstdint>
#include <memory>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/image_panel.h"
#include "plugin/gallery/gallery_preview_title.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryPopupWindow;

class GalleryPreview : public kdsdk::ui::generic_panel {
public:
    static constexpr std::size_t max_cells = 4;
    static constexpr int cell_gap = 2;

    // The zoom a cell had right after its image was fitted, with its offset.
    struct fit_view {
        float zoom;
        int x;
        int y;
    };

    // The owner handles presses on the cells.
    explicit GalleryPreview(GalleryPopupWindow& owner);
    ~GalleryPreview() override;

    void draw() override;

    // Rebuilds the cells for the first four paths, decoding the full images; an image that
    // cannot be decoded leaves its cell empty.
    void set_images(std::vector<kdsdk::file_path> paths);
    // Places the cells for the preview's present size, in the same arrangement and order.
    void layout_cells();
    // The cells' bitmaps in cell order, and the path of the cell showing a bitmap (empty when
    // none does).
    std::vector<kdsdk::ui::bitmap*> get_bitmaps();
    kdsdk::file_path path_of_bitmap(const kdsdk::ui::bitmap* b) const;
    // One wheel step on the cell under the mouse; nothing when the mouse is over none.
    void zoom_step(bool in);
    // Every cell to 100 %, or, when all of them are there already, every cell back to its
    // fitted view.
    void toggle_all_sizes();
    // Column by column or row by row, for these images and later ones.
    void toggle_arrangement();
    // Shows or hides every caption, now and for later images.
    void toggle_captions();
    // The scheme's colours and images into the preview's cells.
    void set_scheme(const EffectsColorScheme* s);

    const EffectsColorScheme* scheme() const { return scheme_; }
    const std::vector<kdsdk::file_path>& paths() const { return paths_; }
    const std::vector<std::unique_ptr<kdsdk::ui::image_panel>>& cells() const { return cells_; }
    const std::vector<std::unique_ptr<kdsdk::ui::generic_button>>& cell_buttons() const { return cell_buttons_; }
    const std::vector<std::unique_ptr<GalleryPreviewTitle>>& captions() const { return captions_; }
    const std::vector<fit_view>& fit_views() const { return fit_views_; }
    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    kdsdk::_vec2<int> cell_size() const { return {cell_width_, cell_height_}; }
    int arrangement() const { return arrangement_; }
    bool captions_visible() const { return captions_visible_; }

private:
    void toggle_cell_size(const kdsdk::ui::event_object* button);
    void destroy_cells();
    void compute_cell_size();
    // The next cell's place in the walk of the present arrangement.
    void next_position(kdsdk::_vec2<int>& at) const;
    // The button shows what a click will do: 100 % while the cell is fitted, fit while at 100 %.
    void show_button_image(kdsdk::ui::generic_button& b, bool at_actual_size);

    GalleryPopupWindow& owner_;
    const EffectsColorScheme* scheme_ = nullptr;
    std::vector<std::unique_ptr<kdsdk::ui::image_panel>> cells_;
    std::vector<std::unique_ptr<kdsdk::ui::generic_button>> cell_buttons_;
    std::vector<std::unique_ptr<GalleryPreviewTitle>> captions_;
    std::vector<kdsdk::file_path> paths_;
    std::vector<fit_view> fit_views_;
    std::uint32_t rows_ = 0;
    std::uint32_t columns_ = 0;
    int cell_width_ = 0;
    int cell_height_ = 0;
    bool captions_visible_ = true;
    int arrangement_ = 0;
};

}  // namespace quorix
