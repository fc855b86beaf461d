#pragma once
// The half-transparent 100 x 100 ghost that follows the cursor while captures are dragged out
// of the gallery: the image of the tile the drag began on and, for several images, their
// number in the bottom-left corner. Hidden between drags; it lives as long as the gallery.

#include <cstddef>
#include <vector>

#include "kdsdk/ui/window.h"
#include "plugin/gallery/gallery_thumbnail.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryThumbnailDrag : public kdsdk::ui::window {
public:
    static constexpr const char* title = "Thumbnail";
    static constexpr int size = 100;
    // Frameless popup.
    static constexpr std::uint16_t window_flags = 0x47;
    static constexpr std::uint8_t opacity = 127;
    // The ghost's top-left corner from the cursor: its bottom-left corner 4 units right of and
    // 4 units above the pointer.
    static constexpr kdsdk::_vec2<int> offset{4, -104};

    // Created hidden, owned by the gallery.
    explicit GalleryThumbnailDrag(kdsdk::ui::window& gallery);
    ~GalleryThumbnailDrag() override;

    // Keeps the dragged tiles and the one to show, and places the ghost beside `start` (the
    // press, screen, 96-DPI units); does not show it.
    void show_at(std::vector<GalleryThumbnail*> tiles, GalleryThumbnail* tile, kdsdk::_vec2<int> start,
                 const EffectsColorScheme* scheme);
    // Moves the ghost beside the cursor (screen, 96-DPI units), as far from it as at the start.
    void follow(kdsdk::_vec2<int> cursor);

    const std::vector<GalleryThumbnail*>& tiles() const { return tiles_; }
    GalleryThumbnail* ghost_tile() const { return ghost_tile_; }
    std::size_t count() const { return count_; }
    kdsdk::_vec2<int> position() const { return position_; }

private:
    void draw_ghost();

    const EffectsColorScheme* scheme_ = nullptr;
    std::vector<GalleryThumbnail*> tiles_;
    GalleryThumbnail* ghost_tile_ = nullptr;
    std::size_t count_ = 0;
    kdsdk::_vec2<int> start_{0, 0};
    kdsdk::_vec2<int> position_{0, 0};
};

}  // namespace quorix
