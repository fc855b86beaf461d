/*
 * Puts a colour scheme on screen in two steps. The style map shared by the whole process is first
 * swapped for one built from the scheme; then the palette's widgets, handed in by the caller, get
 * their own styles and are redrawn. The switch keeps a pointer to the record in use, so a repeated
 * choice ends early unless forced.
 */
#include "plugin/palette/apply_color_scheme.h"

#include "kdsdk/ui/theme.h"

namespace quorix {

using kdsdk::vec4;
using kdsdk::ui::theme;

void install_scheme_styles(const EffectsColorScheme& scheme) {
    const vec4 transparent{0, 0, 0, 0};
    // Built aside as a fresh map, so that moving it in at the end leaves no key of the former map
    // behind.
    kdsdk::ui::style_map styles;
    styles.emplace("tooltip_back_color", theme::write(scheme.tooltip_back_color));
    styles.emplace("tooltip_border_color", theme::write(scheme.toolbar_line_color));
    styles.emplace("tooltip_font_color", theme::write(scheme.tooltip_text_color));
    styles.emplace("tooltip_border_color_1", theme::write(transparent));
    styles.emplace("button_border_color_hover", theme::write(transparent));
    styles.emplace("button_border_color_focus", theme::write(transparent));
    theme::plugin_map = std::move(styles);
}

bool ColorSchemeSwitch::apply(std::int32_t index, bool force, const PaletteSchemeWidgets& w) {
    if (schemes_.empty()) return false;
    const EffectsColorScheme& scheme = schemes_[color_scheme_slot(index, schemes_.size())];
    // Records are compared by address, so two indexes that map to the same slot count as one
    // scheme. The pointer starts null, so the first call goes through even without force.
    if (&scheme == current_ && !force) return false;
    // Points into the vector the constructor took by reference, which must outlive this object and
    // not reallocate.
    current_ = &scheme;

    install_scheme_styles(scheme);

    // Widgets that cache a style (a button's picture) reload it on theme changed; every
    // restyled widget is redrawn.
    if (w.root) w.root->theme().set_style("default_back_color", scheme.window_back_color);
    // The order must follow the toolbar_button enum, since the loop pairs picture i with button i:
    // 0 is the screenshot button, 5 the news badge.
    const kdsdk::ui::image_stream* toolbar_images[PaletteSchemeWidgets::toolbar_button_count] = {
        &scheme.screenshot_button_image, &scheme.export_button_image, &scheme.gallery_button_image,
        &scheme.settings_button_image,   &scheme.logo_image,          &scheme.news_badge_image,
    };
    for (int i = 0; i < PaletteSchemeWidgets::toolbar_button_count; ++i) {
        if (w.toolbar[i]) w.toolbar[i]->theme().set_style("button_back_image", *toolbar_images[i]);
    }
    if (w.search_box) {
        theme& t = w.search_box->theme();
        t.set_style("default_back_color", scheme.input_back_color);
        t.set_style("input_border_color", scheme.input_back_color);
        t.set_style("input_font_color", scheme.input_text_color);
        t.set_style("input_font_default_text_color", scheme.input_hint_color);
        w.search_box->inside.set_placeholder("Fx", true);
        w.search_box->update();
    }
    if (w.shortcuts_bar) {
        theme& t = w.shortcuts_bar->theme();
        t.set_style("default_back_color", scheme.shortcuts_back_color);
        t.set_style("other_border_color", scheme.shortcut_other_border_color);
        t.set_style("separator_line_color", scheme.shortcut_separator_color);
        w.shortcuts_bar->update();
    }
    if (w.list_view) {
        w.list_view->theme().set_style("default_back_color", scheme.list_back_color);
        w.list_view->update();
    }
    for (kdsdk::ui::widget* header : w.headers) {
        if (header) header->set_background(scheme.header_back_color);
    }
    for (kdsdk::ui::widget* row : w.rows) {
        if (!row) continue;
        row->theme().set_style("default_back_color", scheme.row_back_color);
        row->update();
    }
    // An empty std::function throws when called, hence the test.
    if (w.set_scroll_bar_colors) w.set_scroll_bar_colors(scheme);

    if (w.search_icon) w.search_icon->unload();
    if (w.root) w.root->update();
    return true;
}

}  // namespace quorix
