#pragma once
// The rows of the preferences lists. A PreferencesEffectSlot shows one list entry by column:
// the slot number, the effect's name, its label or alias, its override; an inline button at
// the right end of a column clears it or removes the entry. The "New +" row under a free list
// adds an entry. Rows only draw, report and start drags: what a click, a menu or an inline
// button does is decided by the preferences window (PreferencesWindow::row_event), which may
// rebuild the row's list (and so end the row) while the row's own handler runs.

#include <cstddef>
#include <cstdint>

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_color_scheme.h"

namespace quorix {

class PreferencesEffectsScrollPanel;
class PreferencesWindow;

// Column widths and the row height, in 96-DPI units.
inline constexpr int prefs_row_height = 30;
inline constexpr int prefs_number_width = 30;
inline constexpr int prefs_second_width = 102;
inline constexpr int prefs_override_width = 152;
inline constexpr int prefs_inline_button_size = 30;
// The cursor moves this far from the press, in x or in y, before a press becomes a drag.
inline constexpr int prefs_drag_threshold = 8;

// The commands of the inline buttons, as the parameter of the capture_request (44) event a
// row sends to the window.
enum row_command : std::uint64_t {
    row_command_remove = 1,
    row_command_clear_alias = 2,
    row_command_clear_override = 3
};

// The three column flags a list hands to its rows.
struct PreferencesColumns {
    bool second_column = false;
    bool number_column = false;
    bool override_column = false;

    // Left edge of the second column (label or alias) in a row `row_width` wide.
    int second_left(int row_width) const {
        return row_width - (override_column ? prefs_override_width : 0) - prefs_second_width;
    }
    int override_left(int row_width) const { return row_width - prefs_override_width; }
};

class PreferencesEffectSlot : public kdsdk::ui::widget {
public:
    PreferencesEffectSlot(const EffectsColorScheme* scheme, PreferencesEffectsScrollPanel* panel,
                          PreferencesWindow* window, EffectListEntry* entry, std::size_t index);
    ~PreferencesEffectSlot() override;

    // The scheme and the row's colours and inline pictures from it; redraws when visible.
    void set_colors(const EffectsColorScheme* scheme);
    // The favourites' alias editor: a PreferencesAliasPopup over the preferences window; a
    // non-empty answer becomes the key, lower-cased. Nothing happens without an effect.
    void edit_alias();
    // The inline buttons' places and visibility for the row's width and entry.
    void layout_buttons();

    const EffectsColorScheme* color_scheme;
    PreferencesEffectsScrollPanel* panel;
    PreferencesWindow* window;
    EffectListEntry* entry;
    kdsdk::ui::generic_button remove_button;
    kdsdk::ui::generic_button alias_button;
    kdsdk::ui::generic_button override_button;
    bool second_column = false;
    bool number_column = false;
    bool override_column = false;
    bool hovered = false;
    bool dragging = false;
    bool pressed = false;
    bool override_hovered = false;
    bool second_hovered = false;
    // The cursor on the screen (96-DPI units) at the press.
    kdsdk::_vec2<int> drag_origin{0, 0};
    // Position in the list.
    std::size_t index;

    PreferencesColumns columns() const { return {second_column, number_column, override_column}; }

private:
    void on_created();
    void draw();
    void hover(bool inside);
    void mouse_down(std::uint64_t button);
    void mouse_move();
    void mouse_up(std::uint64_t button);
    void button_up(std::uint64_t button, row_command command);
    // Which inline buttons the entry calls for.
    void sync_button_visibility();
};

class PreferencesEffectNew : public kdsdk::ui::widget {
public:
    PreferencesEffectNew(const EffectsColorScheme* scheme, PreferencesEffectsScrollPanel* panel,
                         PreferencesWindow* window);
    ~PreferencesEffectNew() override;

    void set_colors(const EffectsColorScheme* scheme);

    const EffectsColorScheme* color_scheme;
    PreferencesEffectsScrollPanel* panel;
    PreferencesWindow* window;
    bool second_column = false;
    bool number_column = false;
    bool override_column = false;
    bool hovered = false;
    bool pressed = false;

private:
    void draw();
    void mouse_up(std::uint64_t button);
};

// Hands a row's event to the window; false without a window. True means the row's list was
// rebuilt and the row must not touch itself any more.
bool report_row_event(PreferencesWindow* window, const kdsdk::ui::event_info& info);

// The top-left corner of a widget on the screen, in 96-DPI units.
kdsdk::_vec2<int> screen_position(const kdsdk::ui::widget& w);

}  // namespace quorix
