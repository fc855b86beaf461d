// The gallery window's commands on its captures (delete, export, copy, reveal, the context
// menus) and dragging them out to other programs.

#include <algorithm>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/native_platform.h"
#include "kdsdk/ui/popup_menu.h"
#include "plugin/gallery/gallery_popup_window.h"

namespace quorix {

namespace ui = kdsdk::ui;

namespace {

// MulDiv's rounding: to the nearest, halves away from zero.
int scale(int v, int num, int den) {
    // A zero denominator gives 0 instead of a division fault. The product is taken in 64 bits so
    // it cannot overflow. Half the denominator is added away from zero before the truncating
    // division: 2 * 120 / 96 is 2.5 and becomes (240 + 48) / 96 = 3, while -2 becomes -3.
    if (den == 0) return 0;
    const long long p = static_cast<long long>(v) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}

// A widget's top-left corner in its window's client area.
kdsdk::_vec2<int> client_position(const ui::widget& w) {
    // Each rectangle is relative to its parent, so the corners are summed up to the root.
    kdsdk::_vec2<int> at{0, 0};
    for (const ui::widget* x = &w; x; x = x->parent()) {
        at.x += x->rect().x;
        at.y += x->rect().y;
    }
    return at;
}

constexpr int export_menu_png = 2;
constexpr int export_menu_jpg = 3;

}  // namespace

kdsdk::_vec2<int> GalleryPopupWindow::client_to_screen_device(kdsdk::_vec2<int> client) {
    // The origin is already in device pixels and is not scaled; only the client offset is, by the
    // DPI of its own axis. At 144 DPI with the origin at 300, a client x of 100 becomes 300 + 150
    // = 450.
    const kdsdk::ivec4 origin = native().get_client_rect();
    return {origin.x + scale(client.x, native().dpi_x(), 96), origin.y + scale(client.y, native().dpi_y(), 96)};
}

// ---------------------------------------------------------------- delete

void GalleryPopupWindow::delete_command(const std::vector<GalleryThumbnail*>& tiles, kdsdk::_vec2<int> position) {
    if (tiles.empty()) return;
    // The question's modal loop may see the list change (a scan from the palette): the copy
    // taken now is what the user was asked about.
    const std::vector<GalleryThumbnail*> asked = tiles;
    if (confirm_delete(*this, scheme_, asked.size(), position)) delete_images(asked);
}

void GalleryPopupWindow::delete_images(std::vector<GalleryThumbnail*> tiles) {
    const std::vector<GalleryThumbnail*> order = tiles_in_order();
    // Starts one past the last position so that any tile found lowers it; it ends as the topmost
    // deleted position.
    int first = static_cast<int>(order.size());
    std::vector<kdsdk::file_path> paths;
    for (GalleryThumbnail* t : tiles) {
        if (!t) continue;
        const auto at = std::find(order.begin(), order.end(), t);
        if (at != order.end()) first = std::min(first, static_cast<int>(at - order.begin()));
        // Paths are copied out now because the tiles that hold them are disposed of in the loop
        // below.
        paths.push_back(t->path());
    }
    // Worked out from the order before the deletion, as the old positions are gone once the list
    // is refreshed.
    const int select_at = reselect_position(static_cast<int>(order.size()), first, static_cast<int>(tiles.size()));

    // No preview cell may hold a file open while it is deleted.
    preview.set_images({});
    for (const kdsdk::file_path& path : paths) {
        kdsdk::remove_file(path);  // a file that stays comes back with the scan
        // The selection is cleaned before the tiles are given up: the test reads each tile's path,
        // and no pointer to a disposed tile may stay behind. The anchor, current and dragged
        // pointers are cleared below for the same reason.
        std::erase_if(selection_, [&](const GalleryThumbnail* s) { return s->path() == path; });
        for (auto& owned : thumbnails_) {
            if (owned && owned->path() == path) {
                if (anchor_ == owned.get()) anchor_ = nullptr;
                if (current_ == owned.get()) current_ = nullptr;
                if (dragged_tile_ == owned.get()) dragged_tile_ = nullptr;
                // Freed once the handler that asked (the tile's own delete button among them)
                // has returned.
                ui::widget::dispose(std::move(owned));
            }
        }
        // The emptied slots are removed after the inner loop, since erasing inside it would
        // invalidate its iterators.
        std::erase(thumbnails_, nullptr);
    }
    refresh_images();
    const std::vector<GalleryThumbnail*> now = tiles_in_order();
    // The refreshed list may be shorter than expected or empty, so the position is checked against
    // its present size; outside it, nothing is selected here.
    if (select_at >= 0 && select_at < static_cast<int>(now.size()))
        select_thumbnail(now[static_cast<std::size_t>(select_at)]);
}

kdsdk::_vec2<int> GalleryPopupWindow::question_position(const GalleryThumbnail& t) {
    // Gives the tile's bottom-right corner on the screen, raised by 90, in units rather than
    // device pixels. With the window at (100, 50) and a 180 x 120 tile at (10, 200) in it, the
    // result is (290, 280).
    const kdsdk::ivec4 window = window_rect_units();
    const kdsdk::_vec2<int> at = client_position(t);
    return {window.x + at.x + t.rect().w, window.y + at.y + t.rect().h - 90};
}

void GalleryPopupWindow::thumbnail_request(GalleryThumbnail* t, std::uint64_t parameter) {
    // 1 is the parameter the tile's delete button sends with its capture_request.
    if (parameter != 1 || !t) return;
    // A tile outside the selection is selected first, so the question concerns it; a tile already
    // selected takes the whole selection with it.
    if (!is_selected(t)) select_thumbnail(t);
    delete_command(selection_, question_position(*t));
}

// ---------------------------------------------------------------- export, copy, reveal

void GalleryPopupWindow::export_images(const std::vector<GalleryThumbnail*>& tiles, export_format format) {
    std::vector<kdsdk::file_path> sources;
    for (const GalleryThumbnail* t : tiles) {
        if (t) sources.push_back(t->path());
    }
    // Also covers a list of nothing but null tiles: no export is started without a source.
    if (sources.empty()) return;
    // The export gets the handle of the gallery's owner window, or the gallery's own when it has
    // none.
    ui::window& dialog_owner = owner() ? *owner() : static_cast<ui::window&>(*this);
    run_export(*this, dialog_owner.native().native_handle(), scheme_, sources, format);
}

void GalleryPopupWindow::show_export_menu() {
    auto menu = ui::popup_menu::create();
    menu->add_item(export_menu_png, -1, "Save as PNG");
    menu->add_item(export_menu_jpg, -1, "Save as JPG");
    const kdsdk::_vec2<int> at = client_position(export_button);
    // The menu opens at the button's lower-left corner. A result that matches neither item, such
    // as a menu closed without a choice, exports nothing.
    const int chosen = menu->show(*this, client_to_screen_device({at.x, at.y + export_button.rect().h}));
    if (chosen == export_menu_png) export_images(selection_, export_format::png);
    if (chosen == export_menu_jpg) export_images(selection_, export_format::jpg);
}

void GalleryPopupWindow::copy_preview_image() {
    const std::vector<ui::bitmap*> shown = preview.get_bitmaps();
    // With several images shown there is no single one to copy, so the command does nothing, as
    // with none.
    if (shown.size() == 1) shown.front()->copy_to_clipboard();
}

void GalleryPopupWindow::show_context_menu(kdsdk::_vec2<int> position, gallery_menu_mode mode, ui::bitmap* image) {
    // The captures the menu acts on are settled before it opens. On a tile they are the whole
    // selection; on a preview cell just the one capture whose path the cell shows, even if the
    // selection holds more. The list stays empty when no tile matches.
    std::vector<GalleryThumbnail*> targets;
    if (mode == gallery_menu_mode::tile) {
        targets = selection_;
    } else if (image) {
        const kdsdk::file_path shown = preview.path_of_bitmap(image);
        for (const auto& t : thumbnails_) {
            // An empty path means that no cell shows this bitmap, so it must not match a tile.
            if (!shown.empty() && t->path() == shown) {
                targets.push_back(t.get());
                break;
            }
        }
    }
    auto menu = ui::popup_menu::create();
    fill_gallery_menu(*menu, mode, selection_.size(), image != nullptr);
    switch (menu->show(*this, client_to_screen_device(position))) {
    case menu_copy:
        if (image) image->copy_to_clipboard();
        break;
    // Export and delete both return at once for an empty list, so only the reveal case below has
    // to check for itself.
    case menu_save_jpg: export_images(targets, export_format::jpg); break;
    case menu_save_png: export_images(targets, export_format::png); break;
    case menu_delete: delete_command(targets); break;
    case menu_reveal:
        // Reveals just the first target, even when several captures are selected.
        if (!targets.empty()) kdsdk::shell_reveal(targets.front()->path());
        break;
    default: break;
    }
}

void GalleryPopupWindow::preview_mouse_down(ui::image_panel* cell, std::uint64_t button) {
    if (button != 2 || !cell) return;
    // The position is taken relative to the root widget because show_context_menu converts client
    // coordinates to the screen itself.
    show_context_menu(ui::mouse::get_position(&root()), gallery_menu_mode::cell, &cell->image());
}

// ---------------------------------------------------------------- dragging out

void GalleryPopupWindow::thumbnail_mouse_move(GalleryThumbnail* t) {
    if (ui::mouse::get_captured_widget() != t || !left_pressed_) return;
    const kdsdk::_vec2<int> c = cursor_units();
    // Reaching the threshold on either axis is enough: were it 4, a move of (3, 3) would still
    // count as a click and (4, 0) would begin a drag.
    if (std::abs(c.x - press_position_.x) < drag_threshold && std::abs(c.y - press_position_.y) < drag_threshold)
        return;
    // dragged_tile_ stays set until end_drag, so moves that arrive during a drag stop here and
    // cannot start a second one.
    if (dragged_tile_) return;
    dragged_tile_ = t;
    const std::vector<GalleryThumbnail*> dragged = selection_;
    std::vector<kdsdk::file_path> paths;
    for (const GalleryThumbnail* s : dragged) paths.push_back(s->path());
    drag_ghost_->show_at(dragged, t, press_position_, scheme_);
    // Shown as any window is, which also brings it above the gallery (both stay on top).
    drag_ghost_->show(true);
    // The ticks move the ghost through drag_timer while start_file_drag runs, so the timer is
    // added before that call and removed right after it.
    root().add_timer(drag_timer_id, drag_timer_ms, false);
    start_file_drag(paths);
    root().remove_timer(drag_timer_id);
    // The drag began with the mouse captured by the tile; a capture that outlived it would let
    // later moves pass the first check above.
    if (ui::widget* held = ui::mouse::get_captured_widget()) ui::mouse::release_widget(*held);
    end_drag();
}

void GalleryPopupWindow::end_drag() {
    // Without a drag there is nothing to hide, so a repeated call has no effect.
    if (!dragged_tile_) return;
    drag_ghost_->show(false);
    dragged_tile_ = nullptr;
}

void GalleryPopupWindow::drag_timer() {
    // A tick that arrives outside a drag leaves the hidden ghost where it is.
    if (dragged_tile_) drag_ghost_->follow(cursor_units());
}

}  // namespace quorix
