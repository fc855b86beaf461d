#pragma once
// The column of headers and result rows inside a list view, as the palette and the
// preferences' edit-effect picker show a search: an "Effects" header, the effect rows, a
// "Presets" header and the preset rows; "No Matches" alone when nothing matched; nothing at
// all for an empty query. The list holds the selected row and moves it with the keyboard.
//
// The list is as tall as all its lines, but a row widget exists only once its line has been
// scrolled into view: a search with thousands of hits makes the dozen rows the view shows,
// not thousands. A row, once made, stays until the next search, so the mouse and the
// selection always deal with one widget per line. Geometry is arithmetic: headers are 20
// units tall, rows 30, in the order above.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/widget.h"
#include "kdsdk/ui/widgets/scroll_bar.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effect_search.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/palette/effects_popup_interface.h"
#include "plugin/palette/result_rows.h"

namespace quorix {

// Virtual keys the navigation knows.
enum : int { nav_key_tab = 9, nav_key_up = 38, nav_key_down = 40 };

// The labels of the filled shortcut slots, from the first slot up to the first empty one.
std::vector<std::string> shortcut_labels(const std::vector<EffectListEntry>& slots);

class EffectResultList : public kdsdk::ui::widget {
public:
    // The rows call the owner; menu_enabled is handed to every row.
    EffectResultList(EffectsPopupInterface* owner, bool menu_enabled);
    ~EffectResultList() override;

    // The bar that scrolls this list (it is given the list as its panel by the caller).
    void set_scroll_bar(kdsdk::ui::scroll_bar* bar) { scroll_bar_ = bar; }
    // Whether Tab jumps between the first effect row and the first preset row.
    void set_tab_jumps(bool on) { tab_jumps_ = on; }
    // Called for every row as it is made, after it is placed: the owner's choose handlers.
    std::function<void(EffectSlot&)> on_row_created;

    // Replaces every line with the search's: the old rows and headers go, the first row is
    // selected and highlighted, and the list is moved back to its top. The scheme must stay
    // valid as long as the list (rows made later take their colours from it).
    void show_results(const SearchResults& results, bool query_empty, std::vector<std::string> labels,
                      const EffectsColorScheme* scheme);
    // No lines, no selection, nothing pointing into the catalogue: for before the catalogue
    // the results point into goes away.
    void clear();
    // Grows to the height of all lines, follows the view's width, places what exists and
    // makes the rows now in view.
    void update_layout();

    // The owner's select_slot: the row selected before is un-highlighted and redrawn.
    void select_slot(EffectSlot* row);
    // Down, Up, Tab; any other key redraws the selected row where it is.
    void navigate(int virtual_key);

    EffectSlot* selected_row() const { return selected_row_; }
    const SearchResults& results() const { return results_; }
    std::size_t row_count() const { return results_.size(); }
    // Null while the row's line has not been in view since the search.
    EffectSlot* row(std::size_t i) const { return i < rows_.size() ? rows_[i].get() : nullptr; }
    // The row widget, made now if it does not exist yet.
    EffectSlot* make_row(std::size_t i);
    std::size_t made_rows() const { return made_; }
    HeaderSlot* effects_header() const { return effects_header_.get(); }
    HeaderSlot* presets_header() const { return presets_header_.get(); }
    // Every header and made row, for a colour scheme switch.
    std::vector<kdsdk::ui::widget*> headers() const;
    std::vector<kdsdk::ui::widget*> made_row_widgets() const;

    // Top of row i inside the list, and the height of all lines.
    int row_top(std::size_t i) const;
    int content_height() const;
    // The scroll position: how far the list's top is above the view's.
    int scroll_position() const { return -rect().y; }

private:
    void make_rows_in_view();
    void place_header(HeaderSlot& header, int y);
    void scroll_to(int value);
    // Every row and header goes through widget::dispose: the rebuild may run inside one of
    // their own handlers.
    void retire_lines();

    EffectsPopupInterface* owner_;
    bool menu_enabled_;
    bool tab_jumps_ = true;
    kdsdk::ui::scroll_bar* scroll_bar_ = nullptr;
    const EffectsColorScheme* scheme_ = nullptr;
    SearchResults results_;
    std::vector<std::string> labels_;
    std::vector<std::unique_ptr<EffectSlot>> rows_;
    std::size_t made_ = 0;
    std::unique_ptr<HeaderSlot> effects_header_;
    std::unique_ptr<HeaderSlot> presets_header_;
    EffectSlot* selected_row_ = nullptr;
};

}  // namespace quorix
