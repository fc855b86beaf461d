#pragma once
// One list of the preferences window: the nine shortcut slots, the favourites or the
// blacklist, edited in place in the vector the window was given. A column of rows, one per
// entry, and for the free lists a trailing "New +" row, in a clipped view with a scroll bar.
// Rows are reordered by dragging: a half-transparent copy of the row follows the mouse and a
// thin marker window shows where it would land; keeping the cursor above or below the list
// scrolls it every 50 ms.
//
// Every rebuild makes the rows anew, so no pointer to a row outlives one. Rows are retired
// through the toolkit's deferred destruction, because a rebuild often runs inside a handler of
// the very row it removes; and a rebuild ends a drag in progress, whose row it takes away.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/flow_panel.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/preferences/preferences_effect_slot.h"

namespace quorix {

class PreferencesWindow;

// The copy of a dragged row that follows the mouse: a frameless, ownerless window at half
// opacity, drawn from the row's entry and columns.
class PreferencesEffectDrag : public kdsdk::ui::window {
public:
    static constexpr kdsdk::vec4 back_color{0.224f, 0.416f, 0.894f, 1.0f};
    static constexpr kdsdk::vec4 line_color{1.0f, 1.0f, 1.0f, 0.4f};
    static constexpr std::uint8_t alpha = 127;

    PreferencesEffectDrag();
    ~PreferencesEffectDrag() override;

    // The dragged row; null while no drag runs (hiding the window clears it).
    PreferencesEffectSlot* row = nullptr;
    // The row's screen rectangle (96-DPI units) when the drag began.
    kdsdk::ivec4 drag_rect;
    // The cursor on the screen at the press.
    kdsdk::_vec2<int> drag_origin{0, 0};

private:
    void draw();
};

class PreferencesEffectsScrollPanel : public kdsdk::ui::widget {
public:
    static constexpr kdsdk::vec4 marker_color{0.706f, 0.196f, 0.137f, 1.0f};
    static constexpr std::uint32_t drag_timer_id = 1;
    static constexpr std::uint32_t drag_timer_interval = 50;
    static constexpr int scroll_bar_width = 18;
    // 0: the nine shortcut slots; 1: a free list (favourites, blacklist) with a "New +" row.
    enum list_mode : std::uint8_t { shortcut_slots = 0, free_list = 1 };

    // The window may be null
    // (rows then report to nobody); the scheme may be null until the window applies one. Set
    // the column flags before the list is created in its parent.
    PreferencesEffectsScrollPanel(PreferencesWindow* window, std::vector<EffectListEntry>* entries, std::uint8_t mode,
                                  const EffectsColorScheme* scheme);
    ~PreferencesEffectsScrollPanel() override;

    // Discards every row and makes them again from the entries; ends a running drag first.
    void rebuild();
    // The scheme into the view, the scroll bar, every row and the "New +" row.
    void set_colors(const EffectsColorScheme* scheme);
    // Erases the row's entry and rebuilds; a row of another list, or a retired one, changes nothing.
    void remove_row(PreferencesEffectSlot* row);
    // The release of a dragging row: the drag ends, and the entry moves to the drop position.
    void drop(PreferencesEffectSlot* row);
    // The drag copy and the marker follow the cursor; on timer ticks the list scrolls too.
    void drag_move(bool auto_scroll);
    // From the row, once its press has moved far enough.
    void begin_drag(PreferencesEffectSlot& row);
    // Whether a drag runs (from its first move to its release or a rebuild).
    bool drag_running() const { return drag_image.row != nullptr; }

    const EffectsColorScheme* color_scheme;
    std::vector<std::unique_ptr<PreferencesEffectSlot>> rows;
    std::vector<EffectListEntry>* entries;
    std::uint8_t mode;
    bool second_column = false;
    bool number_column = false;
    bool override_column = false;
    bool scroll_bar_on = true;
    kdsdk::ui::flow_panel row_box;
    kdsdk::ui::generic_panel view;
    EffectsScrollBar scroll_bar;
    PreferencesEffectDrag drag_image;
    PreferencesWindow* window;
    kdsdk::ui::window marker;
    int drop_index = -1;
    std::unique_ptr<PreferencesEffectNew> new_row;

private:
    PreferencesColumns columns() const { return {second_column, number_column, override_column}; }
    void on_created();
    void draw_column_lines();
    // Hides the drag copy and the marker, stops the scroll timer and gives the capture back.
    void end_drag();
    void place_marker(int drop, int list_top, int list_height);
};

}  // namespace quorix
