/*
 * Builds the Dark and the Light record from a single list of assignments, so a field added there
 * gets its value in both schemes at once. A flag made from the requested id picks one side of each
 * grey pair and one of the two byte arrays of each picture. The pictures are looked up by name in
 * a constant table and handed on as pointers into it, so building a record decodes nothing. The
 * vector's order and the enum's values must agree, because a stored index is used directly as a
 * position in the vector.
 */
#include "plugin/palette/effects_color_scheme.h"

#include <cstring>

namespace quorix {

namespace {

// One row of the picture table. The dark and the light drawing have their own bytes and sizes but
// share the frame count and the scale, so both must be drawn to the same layout. The type stands
// before the include because the table's rows are made of it.
struct scheme_png {
    const char* name;
    const std::uint8_t* dark;
    std::size_t dark_size;
    const std::uint8_t* light;
    std::size_t light_size;
    std::int32_t frames;
    float scale;
};

#include "plugin/palette/images/scheme_images.inc"

using kdsdk::vec4;
using kdsdk::ui::image_stream;

// A picture of the scheme: its committed bytes with the frame count and scale it was drawn for.
image_stream picture(const char* name, bool dark) {
    // A linear scan is enough here: it runs once for each picture when a record is built, not
    // while painting.
    for (const scheme_png& p : scheme_pngs) {
        if (std::strcmp(p.name, name) == 0) {
            return {dark ? p.dark : p.light, dark ? p.dark_size : p.light_size, p.frames, p.scale};
        }
    }
    // A name the table lacks gives an empty stream rather than an error, so the strings in
    // make_scheme must match the table letter for letter.
    return {};
}

// The test is for Dark alone: an id other than color_scheme_dark takes the Light values, while
// s.id keeps the number that was passed.
EffectsColorScheme make_scheme(int id) {
    const bool d = id == color_scheme_dark;
    // Dark value first, Light value second.
    auto grey = [d](float dark, float light, float a_dark = 1, float a_light = 1) {
        // For example grey(0.094f, 0.906f) gives {0.094, 0.094, 0.094, 1} in Dark and {0.906,
        // 0.906, 0.906, 1} in Light.
        return d ? vec4{dark, dark, dark, a_dark} : vec4{light, light, light, a_light};
    };
    // The same blue serves both schemes, so it bypasses grey.
    const vec4 accent{0, 0.443f, 0.737f, 1};

    EffectsColorScheme s;
    s.id = id;
    s.window_back_color = grey(0.094f, 0.906f);
    s.logo_back_color = grey(0.063f, 0.937f);
    s.toolbar_line_color = grey(0, 1);
    s.window_border_color = grey(0.796f, 0.204f);
    s.flash_color = accent;
    s.effects_header_color = accent;
    s.presets_header_color = {0.753f, 0.09f, 0.082f, 1};
    s.shortcuts_back_color = grey(0.051f, 0.95f);
    s.shortcut_hover_back_color = grey(0.129f, 0.871f);
    s.shortcut_label_color = {0.0012f, 0.4705f, 0.7682f, 1};
    s.shortcut_label_hover_color = grey(1, 0);
    s.shortcut_number_color = grey(0.3f, 0.7f);
    s.shortcut_separator_color = grey(0.137f, 0.863f);
    s.shortcut_other_border_color = grey(0.298f, 0.702f);
    s.tooltip_back_color = grey(0.12f, 0.88f);
    s.tooltip_text_color = grey(0.72f, 0.28f);
    s.input_back_color = grey(0.094f, 0.906f);
    s.input_text_color = grey(0.871f, 0);
    // The alphas can differ too: the hint is 0.4 opaque in Dark and fully opaque in Light.
    s.input_hint_color = grey(0.565f, 0.451f, 0.4f, 1);
    s.list_line_color = grey(0.298f, 0.702f);
    s.list_back_color = grey(0.118f, 0.929f);
    s.header_text_color = grey(0.49f, 0.569f);
    s.header_back_color = grey(0.161f, 0.839f);
    s.row_text_color = grey(0.784f, 0.31f);
    s.row_text_alt_color = grey(1, 0);
    s.row_back_color = grey(0.118f, 0.882f);

    s.search_icon_image = picture("search_icon_image", d);
    s.picker_icon_image = picture("picker_icon_image", d);
    s.screenshot_button_image = picture("screenshot_button_image", d);
    s.export_button_image = picture("export_button_image", d);
    s.gallery_button_image = picture("gallery_button_image", d);
    s.settings_button_image = picture("settings_button_image", d);
    s.logo_image = picture("logo_image", d);
    s.news_badge_image = picture("news_badge_image", d);
    s.swap_sides_image = picture("swap_sides_image", d);
    s.copy_image = picture("copy_image", d);
    s.delete_image = picture("delete_image", d);
    s.export_image = picture("export_image", d);
    s.close_image = picture("close_image", d);
    s.maximize_image = picture("maximize_image", d);
    s.restore_image = picture("restore_image", d);
    s.actual_size_image = picture("actual_size_image", d);
    s.fit_image = picture("fit_image", d);
    s.row_remove_image = picture("row_remove_image", d);
    s.row_clear_image = picture("row_clear_image", d);

    s.list_area_color = grey(0.145f, 0.855f);
    s.scroll_bar_color = grey(0.443f, 0.557f);
    s.scroll_grip_color = grey(0.145f, 0.855f);
    s.prefs_header_back_color = grey(0.129f, 0.871f);
    s.prefs_back_color = grey(0.149f, 0.851f);
    s.prefs_text_color = grey(0.859f, 0.141f);
    s.prefs_line_color = grey(0.314f, 0.616f);
    s.prefs_column_line_color = grey(0.314f, 0.616f, 0.4f, 0.4f);
    s.prefs_list_back_color = grey(0.094f, 0.894f);
    s.prefs_row_back_color = grey(0.094f, 0.894f);
    s.prefs_row_hover_color = accent;
    s.prefs_scroll_back_color = grey(0.176f, 0.824f);
    s.prefs_border_color = grey(0.298f, 0.702f);
    s.gallery_border_color = grey(0.298f, 0.702f);
    s.gallery_back_color = grey(0.078f, 0.835f);
    s.gallery_title_color = grey(0.125f, 0.875f);
    s.thumbnail_list_back_color = grey(0.094f, 0.851f);
    s.thumbnail_back_color = grey(0.094f, 0.906f);
    s.selection_color = accent;
    s.gallery_text_color = grey(0.764f, 0.236f);
    s.gallery_text_hover_color = grey(1, 0);
    s.preview_cell_back_color = grey(0.098f, 0.902f);
    s.split_back_color = grey(0.098f, 0.902f);
    s.split_mark_color = grey(0.925f, 0.314f, 0.5f, 0.5f);
    s.split_border_color = grey(0.176f, 0.8f, 0, 0);
    s.swap_border_color = grey(0.075f, 0.925f);
    s.popup_back_color = grey(0.106f, 0.894f);
    s.popup_text_color = grey(1, 0);
    s.popup_button_hover_text_color = {0, 0.533f, 0.753f, 1};
    s.button_back_color = grey(0.106f, 0.894f);
    s.button_hover_color = accent;
    s.button_text_color = grey(1, 0, 0.6f, 0.6f);
    s.button_hover_text_color = {1, 1, 1, 1};
    s.cancel_back_color = grey(0.125f, 0.875f);
    s.ok_border_color = grey(0.2f, 0.8f);

    s.choice_arrow_image = picture("choice_arrow_image", d);
    s.check_box_image = picture("check_box_image", d);
    return s;
}

}  // namespace

std::vector<EffectsColorScheme> build_color_schemes() {
    // The position in this list is the scheme's id, so the order may not change without the enum.
    return {make_scheme(color_scheme_dark), make_scheme(color_scheme_light)};
}

std::size_t color_scheme_slot(std::int32_t stored, std::size_t scheme_count) {
    // The sign is tested first, so the cast only sees numbers from 0 up. With two schemes, 1 gives
    // 1, while -1 and 7 give 0. A count of 0 also gives 0, so the caller must have a record there
    // before indexing.
    if (stored < 0 || static_cast<std::size_t>(stored) >= scheme_count) return color_scheme_dark;
    return static_cast<std::size_t>(stored);
}

}  // namespace quorix
