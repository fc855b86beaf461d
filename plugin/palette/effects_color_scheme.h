#pragma once
// The two colour schemes every plug-in window is drawn in: 0 Dark and 1 Light. A scheme is
// one record of colours and pictures; the palette builds both once and owns them, every other
// window borrows a pointer to the one in use. The pictures point at PNG bytes in the
// program's constant data (images/scheme_images.inc).

#include <cstdint>
#include <vector>

#include "kdsdk/ui/types.h"

namespace quorix {

struct EffectsColorScheme {
    int id = 0;  // 0 Dark, 1 Light

    // -- palette and shortcuts
    kdsdk::vec4 window_back_color;
    kdsdk::vec4 logo_back_color;
    kdsdk::vec4 toolbar_line_color;
    kdsdk::vec4 window_border_color;
    kdsdk::vec4 flash_color;
    kdsdk::vec4 effects_header_color;
    kdsdk::vec4 presets_header_color;
    kdsdk::vec4 shortcuts_back_color;
    kdsdk::vec4 shortcut_hover_back_color;
    kdsdk::vec4 shortcut_label_color;
    kdsdk::vec4 shortcut_label_hover_color;
    kdsdk::vec4 shortcut_number_color;
    kdsdk::vec4 shortcut_separator_color;
    kdsdk::vec4 shortcut_other_border_color;
    kdsdk::vec4 tooltip_back_color;
    kdsdk::vec4 tooltip_text_color;
    kdsdk::vec4 input_back_color;
    kdsdk::vec4 input_text_color;
    kdsdk::vec4 input_hint_color;
    kdsdk::vec4 list_line_color;
    kdsdk::vec4 list_back_color;
    kdsdk::vec4 header_text_color;
    kdsdk::vec4 header_back_color;
    kdsdk::vec4 row_text_color;
    kdsdk::vec4 row_text_alt_color;
    kdsdk::vec4 row_back_color;

    // -- pictures; a scale of 4 draws a picture at a quarter of its pixel size
    kdsdk::ui::image_stream search_icon_image;
    kdsdk::ui::image_stream picker_icon_image;
    kdsdk::ui::image_stream screenshot_button_image;
    kdsdk::ui::image_stream export_button_image;
    kdsdk::ui::image_stream gallery_button_image;
    kdsdk::ui::image_stream settings_button_image;
    kdsdk::ui::image_stream logo_image;
    kdsdk::ui::image_stream news_badge_image;
    kdsdk::ui::image_stream swap_sides_image;
    kdsdk::ui::image_stream copy_image;
    kdsdk::ui::image_stream delete_image;
    kdsdk::ui::image_stream export_image;
    kdsdk::ui::image_stream close_image;
    kdsdk::ui::image_stream maximize_image;
    kdsdk::ui::image_stream restore_image;
    kdsdk::ui::image_stream actual_size_image;
    kdsdk::ui::image_stream fit_image;
    kdsdk::ui::image_stream row_remove_image;
    kdsdk::ui::image_stream row_clear_image;

    // -- preferences, gallery, popups, buttons
    kdsdk::vec4 list_area_color;
    kdsdk::vec4 scroll_bar_color;
    kdsdk::vec4 scroll_grip_color;
    kdsdk::vec4 prefs_header_back_color;
    kdsdk::vec4 prefs_back_color;
    kdsdk::vec4 prefs_text_color;
    kdsdk::vec4 prefs_line_color;
    kdsdk::vec4 prefs_column_line_color;
    kdsdk::vec4 prefs_list_back_color;
    kdsdk::vec4 prefs_row_back_color;
    kdsdk::vec4 prefs_row_hover_color;
    kdsdk::vec4 prefs_scroll_back_color;
    kdsdk::vec4 prefs_border_color;
    kdsdk::vec4 gallery_border_color;
    kdsdk::vec4 gallery_back_color;
    kdsdk::vec4 gallery_title_color;
    kdsdk::vec4 thumbnail_list_back_color;
    kdsdk::vec4 thumbnail_back_color;
    kdsdk::vec4 selection_color;
    kdsdk::vec4 gallery_text_color;
    kdsdk::vec4 gallery_text_hover_color;
    kdsdk::vec4 preview_cell_back_color;
    kdsdk::vec4 split_back_color;
    kdsdk::vec4 split_mark_color;
    kdsdk::vec4 split_border_color;
    kdsdk::vec4 swap_border_color;
    kdsdk::vec4 popup_back_color;
    kdsdk::vec4 popup_text_color;
    kdsdk::vec4 popup_button_hover_text_color;
    kdsdk::vec4 button_back_color;
    kdsdk::vec4 button_hover_color;
    kdsdk::vec4 button_text_color;
    kdsdk::vec4 button_hover_text_color;
    kdsdk::vec4 cancel_back_color;
    kdsdk::vec4 ok_border_color;

    kdsdk::ui::image_stream choice_arrow_image;
    kdsdk::ui::image_stream check_box_image;
};

enum color_scheme_id : int { color_scheme_dark = 0, color_scheme_light = 1 };

// Both records, index 0 Dark and 1 Light. The palette keeps the vector for its lifetime and
// never resizes it, so pointers into it stay valid.
std::vector<EffectsColorScheme> build_color_schemes();

// The record a stored scheme index chooses. A damaged or foreign settings file may hold any
// number: anything but 0 or 1 chooses Dark. The stored value itself is left alone, so a
// newer program's scheme survives a round trip through this one.
std::size_t color_scheme_slot(std::int32_t stored, std::size_t scheme_count = 2);

}  // namespace quorix
