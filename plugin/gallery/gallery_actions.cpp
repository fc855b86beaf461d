/*
 * Holds the parts of the gallery's commands that work on counts and flags handed in by the caller,
 * not on the gallery's own state. confirm_delete puts the wording from delete_question into a
 * modal popup and reports only the answer; the deletion itself is left to the caller.
 */
#include "plugin/gallery/gallery_actions.h"

#include <algorithm>

#include "plugin/palette/effects_message_popup.h"

namespace quorix {

std::string delete_question(std::size_t count) {
    std::string text = "Are you sure you want to delete ";
    if (count == 1) return text + "this image?";
    return text + "these " + std::to_string(count) + " images?";
}

int reselect_position(int tiles, int first, int deleted) {
    const int left = tiles - deleted;
    if (left < 1) return -1;
    // With 10 tiles, deleting 2 from position 3 leaves 8 and selects 3, while deleting the one at
    // 9 leaves 9 and selects 8.
    return std::min(first, left - 1);
}

bool confirm_delete(kdsdk::ui::window& gallery, const EffectsColorScheme* scheme, std::size_t count,
                    kdsdk::_vec2<int> position) {
    const std::string question = delete_question(count);
    EffectsMessagePopup ask(gallery, position, scheme, delete_title, question);
    // Any result other than 1 counts as a refusal.
    return ask.show_modal() == 1;
}

void fill_gallery_menu(kdsdk::ui::popup_menu& menu, gallery_menu_mode mode, std::size_t selected, bool has_bitmap) {
    menu.add_item(menu_copy, -1, "Copy to Clipboard");
    menu.add_item(menu_save_png, -1, "Save to PNG");
    menu.add_item(menu_save_jpg, -1, "Save to JPG");
    menu.add_item(menu_delete, -1, "Delete");
    menu.add_separator(menu_separator);
    menu.add_item(menu_reveal, -1, "Open in Explorer");
    if (mode == gallery_menu_mode::tile) {
        for (int id : {menu_copy, menu_reveal}) menu.enable_item(id, selected == 1);
        for (int id : {menu_save_png, menu_save_jpg, menu_delete}) menu.enable_item(id, selected >= 1);
    } else {
        // menu_reveal is not touched in this mode, so it stays as add_item left it.
        for (int id : {menu_copy, menu_save_png, menu_save_jpg, menu_delete}) menu.enable_item(id, has_bitmap);
    }
}

}  // namespace quorix
