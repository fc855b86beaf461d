#pragma once
// The pieces of the gallery's commands that stand apart from its window: the delete question
// and where the selection lands after a deletion, the context menu of tiles and preview cells,
// and the question itself, asked modally over the gallery.

#include <cstddef>
#include <string>
#include <vector>

#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

// "Are you sure you want to delete this image?" for one, "... these N images?" otherwise.
std::string delete_question(std::size_t count);
inline constexpr const char* delete_title = "Delete?";

// The display position to select after deleting `deleted` tiles of `tiles`, the first of them
// at display position `first` (`tiles` when none was found): the tile that followed the first
// deleted one, or the new last tile when the deletion reached the end; -1 when none is left.
int reselect_position(int tiles, int first, int deleted);

// Asks the delete question for `count` images over the gallery, its top-left corner at
// `position` (screen, 96-DPI units) or centred over the gallery for (0, 0). True for Yes.
bool confirm_delete(kdsdk::ui::window& gallery, const EffectsColorScheme* scheme, std::size_t count,
                    kdsdk::_vec2<int> position);

// The context menu's items, by their ids.
enum gallery_menu_item : int {
    menu_copy = 3,
    menu_save_jpg = 4,
    menu_save_png = 5,
    menu_delete = 7,
    menu_separator = 8,
    menu_reveal = 9,
};

enum class gallery_menu_mode { tile, cell };

// Fills the menu in its order (Copy, Save to PNG, Save to JPG, Delete, a separator, Open in
// Explorer) and greys what cannot run. On a tile: Copy and Open in Explorer need exactly one
// selected image, the saves and Delete at least one. On a preview cell: everything but Open in
// Explorer needs the cell's image.
void fill_gallery_menu(kdsdk::ui::popup_menu& menu, gallery_menu_mode mode, std::size_t selected, bool has_bitmap);

}  // namespace quorix
