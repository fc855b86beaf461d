#pragma once
// The capture gallery: a non-modal, frameless window, resizable by its edges, that lists the
// capture folder's PNG and JPG images newest first as a column of thumbnails beside a preview
// of the selected ones. The title strip (the top 40 units) moves the window and maximizes it
// on a double click. Escape and the close button only hide it; the palette keeps it for its
// own lifetime. All geometry is in 96-DPI units.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/ui/widgets/flow_panel.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/split_panel.h"
#include "kdsdk/ui/window.h"
#include "plugin/gallery/gallery_actions.h"
#include "plugin/gallery/gallery_button.h"
#include "plugin/gallery/gallery_export.h"
#include "plugin/gallery/gallery_platform.h"
#include "plugin/gallery/gallery_preview.h"
#include "plugin/gallery/gallery_thumbnail.h"
#include "plugin/gallery/gallery_thumbnail_drag.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/palette/effects_settings.h"

namespace quorix {

class GalleryPopupWindow : public kdsdk::ui::window {
    // Before the widgets, so OLE is there for them and goes after them.
    ole_session ole_;

public:
    static constexpr const char* title = "Quorix Image Gallery";
    // Frameless, resizable by its edges, above its owner.
    static constexpr std::uint16_t window_flags = 0x6F;
    static constexpr int tile_gap = 9;
    // New thumbnails past the first screenful are made on this root timer's ticks, a few a tick.
    static constexpr std::uint32_t thumbnail_timer = 400;
    static constexpr int thumbnails_per_tick = 8;
    // While captures are dragged out, this root timer moves the ghost with the cursor.
    static constexpr std::uint32_t drag_timer_id = 1;
    static constexpr std::uint32_t drag_timer_ms = 50;
    // A drag starts once the pointer is this far from the press along either axis.
    static constexpr int drag_threshold = 6;

    // The window is owned by the palette's owner (the host's main window) and built hidden;
    // nothing is scanned before the first show_gallery.
    GalleryPopupWindow(kdsdk::ui::window* palette, const EffectsColorScheme* scheme, EffectsSettings* settings);
    ~GalleryPopupWindow() override;

    // Re-themes when the scheme changed, reads the capture folder from the settings again,
    // rescans it and shows the window where it was left.
    void show_gallery(const EffectsColorScheme* scheme);
    // Rebuilds the column from the capture folder: tiles whose file went are destroyed, new
    // files get tiles (from the thumbnail cache where it holds them), and the newest image
    // becomes the selection.
    void refresh_images();
    // Lets go of every tile, the selection and the thumbnail cache, whose files may then be
    // deleted; the next refresh_images makes the thumbnails anew.
    void drop_thumbnails();
    // A click on a tile with the modifier keys held now. Plain: the tile alone (null: nothing).
    // Shift: the tiles from the anchor to it in display order (none without an anchor), the
    // anchor kept. Ctrl, with or without Shift: the tile toggled in or out, and it becomes the
    // anchor. The tile is scrolled into view and becomes current; the preview and the header
    // buttons follow the selection.
    void select_thumbnail(GalleryThumbnail* t);
    // The count suffixes of Export and Delete, and Copy shown for exactly one image.
    void update_buttons();
    // Places the list side and the preview inside the split panel's panes.
    void update_layout();
    void apply_theme();
    // A press on a preview cell (the cell pans on its own); the right button opens the cell's
    // context menu.
    void preview_mouse_down(kdsdk::ui::image_panel* cell, std::uint64_t button);

    // Called after every change of what the gallery shows (one call per distinct line).
    void set_state_observer(std::function<void(const std::string&)> observer);
    // One line for the core's trace: "gallery shown, 960 x 540 at (320, 330), 2 images:
    // [b.png], a.png" (the file names newest first, the selected ones in brackets), or
    // "gallery hidden".
    std::string describe_state();

    // -- the commands
    // Asks the delete question for the tiles (at `position` on the screen, 96-DPI units, or
    // centred over the gallery for (0, 0)); on Yes deletes their files. Nothing for no tiles.
    void delete_command(const std::vector<GalleryThumbnail*>& tiles, kdsdk::_vec2<int> position = {0, 0});
    // Deletes each tile's file at once (not to a recycle bin), rescans, and selects the tile
    // that followed the first deleted one, or the new last one. A file that cannot be deleted
    // comes back as a tile.
    void delete_images(std::vector<GalleryThumbnail*> tiles);
    // One image through the save dialog, several into a chosen folder on the thread pool.
    void export_images(const std::vector<GalleryThumbnail*>& tiles, export_format format);
    // The context menu of a tile (for the selection) or of a preview cell (for the tile that
    // cell shows) at a point of the client area, and its command. `image` is what Copy puts on
    // the clipboard: the preview's only image for a tile with one selected, the cell's own.
    void show_context_menu(kdsdk::_vec2<int> position, gallery_menu_mode mode, kdsdk::ui::bitmap* image);
    // Where the question from a tile's delete button stands: at the tile's right edge, 90 units
    // above its bottom (screen, 96-DPI units).
    kdsdk::_vec2<int> question_position(const GalleryThumbnail& t);

    GalleryThumbnailDrag& drag_ghost() { return *drag_ghost_; }
    // Non-null while captures are being dragged out.
    GalleryThumbnail* dragged_tile() const { return dragged_tile_; }

    // -- for the palette and tests
    const EffectsColorScheme* scheme() const { return scheme_; }
    const kdsdk::file_path& capture_folder() const { return capture_folder_; }
    const std::vector<std::unique_ptr<GalleryThumbnail>>& thumbnails() const { return thumbnails_; }
    // The selected tiles in selection order: what the commands act on.
    const std::vector<GalleryThumbnail*>& selection() const { return selection_; }
    bool is_selected(const GalleryThumbnail* t) const;
    // The fixed end of Shift ranges.
    GalleryThumbnail* anchor() const { return anchor_; }
    // Sets the selection as it stands, without the click rules (tests of the header texts).
    void set_selection(std::vector<GalleryThumbnail*> tiles);
    GalleryThumbnail* current() const { return current_; }
    // The tiles in display order, newest first.
    std::vector<GalleryThumbnail*> tiles_in_order() const;
    kdsdk::ui::flow_panel* flow() const { return flow_.get(); }
    bool list_on_left() const;
    // Thumbnails made from their files (not taken from the cache) since the last scan began.
    int thumbnails_made() const { return thumbnails_made_; }
    // Tiles still waiting for their thumbnail.
    std::size_t pending_thumbnails() const;
    // One timer tick's worth of waiting thumbnails; a tile whose image cannot be read goes.
    void make_pending_thumbnails();

    kdsdk::ui::generic_button maximize_button;
    kdsdk::ui::generic_button close_button;
    kdsdk::ui::split_panel split;
    GalleryPreview preview;
    kdsdk::ui::generic_button swap_button;
    kdsdk::ui::generic_panel list_panel;
    EffectsScrollBar scroll_bar;
    GalleryButton delete_button;
    GalleryButton export_button;
    GalleryButton copy_button;

    static constexpr kdsdk::_vec2<int> min_size{480, 400};
    static constexpr kdsdk::_vec2<int> initial_size{960, 540};
    static constexpr int title_height = 40;

private:
    void draw();
    void title_mouse_down();
    void title_mouse_move();
    void title_mouse_up();
    void title_double_click();
    void reset_cursor();
    void key_down(std::uint64_t key);
    void char_input(std::uint64_t unit);
    void resized();
    void button_clicked(const kdsdk::ui::event_object* source);
    void toggle_maximize();
    void swap_sides();
    void select_all();
    void mark(GalleryThumbnail* t, bool selected);
    void clear_selection();
    // The selection's images into the preview, and the header's counts.
    void show_selection();
    void move_current(int step);
    void layout_window(kdsdk::_vec2<int> size);
    void scroll_into_view(const GalleryThumbnail& t);
    void drop_tile(GalleryThumbnail* t);
    // How many tiles the list shows at its present size, with one to spare.
    int tiles_per_screen() const;
    void thumbnail_mouse_down(GalleryThumbnail* t, std::uint64_t button);
    void thumbnail_mouse_up(GalleryThumbnail* t, std::uint64_t button);
    void thumbnail_mouse_move(GalleryThumbnail* t);
    // Event 44 from a tile: 1 is its delete button.
    void thumbnail_request(GalleryThumbnail* t, std::uint64_t parameter);
    void drag_timer();
    void end_drag();
    void show_export_menu();
    void copy_preview_image();
    // A point of the client area (96-DPI units) on the screen in device pixels.
    kdsdk::_vec2<int> client_to_screen_device(kdsdk::_vec2<int> client);
    // The list's middle before a change, and the scroll that keeps it there after.
    double view_centre(int view_height) const;
    void keep_view_centre(double k, int view_height);
    // Window rectangle and cursor in 96-DPI screen units.
    kdsdk::ivec4 window_rect_units();
    kdsdk::_vec2<int> cursor_units();
    void report_state();

    const EffectsColorScheme* scheme_;
    kdsdk::_vec2<int> drag_origin_{0, 0};
    kdsdk::ivec4 drag_window_rect_;
    EffectsSettings* settings_;
    kdsdk::file_path capture_folder_;
    std::unique_ptr<kdsdk::ui::flow_panel> flow_;
    // The 9-unit gaps between the tiles, rebuilt with the flow panel.
    std::vector<std::unique_ptr<kdsdk::ui::widget>> gaps_;
    std::unordered_map<const GalleryThumbnail*, kdsdk::ui::widget*> gap_after_;
    // Open from the first tick to the last that makes thumbnails: reading its index once per
    // tick would cost more than the thumbnails.
    std::unique_ptr<kdsdk::blob_cache> tick_cache_;
    std::vector<std::unique_ptr<GalleryThumbnail>> thumbnails_;
    std::vector<GalleryThumbnail*> selection_;
    GalleryThumbnail* anchor_ = nullptr;
    GalleryThumbnail* current_ = nullptr;
    int thumbnails_made_ = 0;
    std::function<void(const std::string&)> observer_;
    std::string reported_;
    std::unique_ptr<GalleryThumbnailDrag> drag_ghost_;
    GalleryThumbnail* dragged_tile_ = nullptr;
    kdsdk::_vec2<int> press_position_{0, 0};
    // Only a left press drags: the drag loop drops as soon as the left button is up, so a drag
    // begun with another button would drop the files wherever the pointer happened to be.
    bool left_pressed_ = false;
};

}  // namespace quorix
