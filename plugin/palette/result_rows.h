#pragma once
// The two kinds of line in a result list: a section header ("Effects", "Presets", "No
// Matches") with a coloured dot, and a result row showing one entry's display name. Rows are
// highlighted while the mouse is over them or the keyboard has moved onto them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widget.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effects_popup_interface.h"

namespace quorix {

class HeaderSlot : public kdsdk::ui::widget {
public:
    static constexpr int height = 20;

    // The title is one of the literals; the accent is the dot's colour (transparent for
    // "No Matches").
    HeaderSlot(std::string_view title, kdsdk::vec4 accent);
    ~HeaderSlot() override;

    std::string_view title;
    kdsdk::vec4 accent_color;
    // Transparent until the header is placed in a list.
    kdsdk::vec4 text_color{0, 0, 0, 0};

private:
    void draw();

    // The dot, drawn once into a small picture: the drawer has no circles.
    kdsdk::ui::bitmap dot_;
    kdsdk::vec4 dot_color_{0, 0, 0, 0};
};

class EffectSlot : public kdsdk::ui::widget {
public:
    static constexpr int height = 30;
    // Fixed in both colour schemes.
    static constexpr kdsdk::vec4 effect_highlight_color{0.0f, 0.443f, 0.737f, 1.0f};
    static constexpr kdsdk::vec4 preset_highlight_color{0.753f, 0.09f, 0.082f, 1.0f};

    EffectSlot(EffectsPopupInterface* owner, bool menu_enabled);
    ~EffectSlot() override;

    EffectsPopupInterface* owner;
    // Into the owner's catalogue; null once the row has left its list.
    const EffectEntry* effect = nullptr;
    bool is_favourite = false;
    std::vector<std::string> shortcut_labels;
    bool highlighted = false;
    bool menu_open = false;
    bool menu_enabled;
    kdsdk::vec4 text_color{0, 0, 0, 0};
    // Kept for the owner; the drawing does not use it.
    kdsdk::vec4 text_alt_color{0, 0, 0, 0};
    // Position in the list's display order.
    std::size_t index = 0;

    // Mouse up: the right button opens the row's context menu when the menu is enabled.
    void show_menu(const kdsdk::ui::event_info& info);

private:
    void draw();
    void hover(bool inside);
};

}  // namespace quorix
