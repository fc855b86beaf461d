#pragma once
// Switching the plug-in's windows to a colour scheme: the process-wide style overrides that
// every plug-in window falls back to, and the styles of the palette's own widgets.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

// Replaces kdsdk::ui::theme::plugin_map as a whole: the scheme's tooltip colours, and no
// hover or focus frame on buttons unless a window sets one.
void install_scheme_styles(const EffectsColorScheme& scheme);

// The palette's widgets a scheme styles. Missing widgets (null, empty lists) are skipped.
struct PaletteSchemeWidgets {
    enum toolbar_button { screenshot, export_files, gallery, settings, logo, news_badge, toolbar_button_count };

    kdsdk::ui::widget* root = nullptr;
    std::array<kdsdk::ui::widget*, toolbar_button_count> toolbar{};
    kdsdk::ui::input_box* search_box = nullptr;
    kdsdk::ui::widget* shortcuts_bar = nullptr;
    kdsdk::ui::widget* list_view = nullptr;
    // The "Effects" and "Presets" headers, when they exist.
    std::vector<kdsdk::ui::widget*> headers;
    std::vector<kdsdk::ui::widget*> rows;
    // The palette's scroll bar takes its colours from the whole record.
    std::function<void(const EffectsColorScheme&)> set_scroll_bar_colors;
    // Unloaded on a switch, so that the next paint loads the new scheme's picture.
    kdsdk::ui::bitmap* search_icon = nullptr;
};

// The palette's scheme in use and its switch.
class ColorSchemeSwitch {
public:
    explicit ColorSchemeSwitch(const std::vector<EffectsColorScheme>& schemes) : schemes_(schemes) {}

    // Switches to the scheme at `index` (any index but 0 or 1 means Dark): installs the
    // process-wide styles and restyles and redraws the palette's widgets. Without force,
    // choosing the scheme already in use does nothing, not even a redraw. Answers whether
    // the scheme was applied.
    bool apply(std::int32_t index, bool force, const PaletteSchemeWidgets& widgets);

    // Null until the first apply.
    const EffectsColorScheme* current() const { return current_; }

private:
    const std::vector<EffectsColorScheme>& schemes_;
    const EffectsColorScheme* current_ = nullptr;
};

}  // namespace quorix
