#pragma once
// One tile of the gallery's column: a capture's thumbnail (512 pixels wide, from the
// thumbnail cache or made from the file), a frame in the selection colour while selected, and
// a small delete button in the bottom-right corner while the mouse is over the tile.

#include <cstdint>
#include <memory>

#include "kdsdk/blob_cache.h"
#include "kdsdk/file_path.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class GalleryThumbnail : public kdsdk::ui::widget {
public:
    // Loads the image through the cache (opened by the caller for a whole scan); throws
    // kd_exception when it can be neither taken from the cache nor made from the file.
    GalleryThumbnail(const EffectsColorScheme* scheme, kdsdk::file_path path, std::int64_t time,
                     kdsdk::blob_cache& cache);
    // A tile whose thumbnail is loaded later (load_pending); until then it shows its empty frame.
    GalleryThumbnail(const EffectsColorScheme* scheme, kdsdk::file_path path, std::int64_t time);
    ~GalleryThumbnail() override;

    // Loads a later tile's thumbnail; false when it can be neither taken from the cache nor
    // made from the file. Nothing thrown.
    bool load_pending(kdsdk::blob_cache& cache);
    bool pending() const { return pending_; }

    // A cached value of the same time is decoded; one that does not decode is dropped and the
    // thumbnail made again from the file, scaled to 512 wide and stored.
    void load_bitmap(std::int64_t time, kdsdk::blob_cache& cache);

    void set_scheme(const EffectsColorScheme* scheme);

    const kdsdk::file_path& path() const { return path_; }
    kdsdk::ui::bitmap& bitmap() { return *bitmap_; }
    kdsdk::ui::generic_button& delete_button() { return delete_button_; }
    // Whether the thumbnail came from the file rather than the cache at the last load.
    bool made_from_file() const { return made_from_file_; }

    bool selected = false;

private:
    void create_delete_button();
    void place_delete_button();
    void draw_tile();
    void make_from_file(std::int64_t time, kdsdk::blob_cache& cache);
    void bind_handlers();

    std::unique_ptr<kdsdk::ui::bitmap> bitmap_;
    kdsdk::file_path path_;
    const EffectsColorScheme* scheme_;
    kdsdk::ui::generic_button delete_button_;
    bool made_from_file_ = false;
    bool pending_ = false;
    std::int64_t pending_time_ = 0;
};

}  // namespace quorix
