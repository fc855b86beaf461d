// The preferences lists on the headless platform: rows made from the entries, their columns
// and inline buttons, reordering by real presses, moves and releases, the auto-scroll, and a
// rebuild while a drag runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/tests/ui_fixture.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/preferences/preferences_effects_scroll_panel.h"

namespace quorix {
namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;

EffectEntry entry(std::string name) {
    EffectEntry e;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    return e;
}

// A 600 x 400 window at (100, 100) on the screen holding one list at (10, 20).
class PreferenceLists : public ui::testing::ui_test {
protected:
    PreferenceLists() : schemes(build_color_schemes()) {
        for (const char* n : {"Gaussian Blur", "Glow", "Drop Shadow", "Fade In", "Levels", "Curves"})
            catalogue.push_back(entry(n));
        win = make_window({100, 100, 600, 400});
    }

    // favourites: name, alias and override columns; the list 480 wide, so rows are 462.
    PreferencesEffectsScrollPanel& favourites_list(int height = 300) {
        panel = std::make_unique<PreferencesEffectsScrollPanel>(nullptr, &entries, 1, &schemes[0]);
        panel->second_column = true;
        panel->override_column = true;
        panel->create(win->root(), {10, 20, 480, height});
        win->show(true);
        host.dispatch_all();
        return *panel;
    }
    void favourites(std::initializer_list<int> which) {
        for (int i : which) entries.push_back({catalogue[i].lower_name, &catalogue[i], nullptr});
    }
    std::string order() const {
        std::string s;
        for (const EffectListEntry& e : entries) s += (s.empty() ? "" : ", ") + (e.effect ? e.effect->name : "-");
        return s;
    }
    // Client point of the middle of row i's name column.
    ivec4 row_rect(std::size_t i) const {
        const ui::widget& r = *panel->rows.at(i);
        return {10 + r.rect().x, 20 + r.rect().y + panel->row_box.rect().y, r.rect().w, r.rect().h};
    }
    kdsdk::_vec2<int> row_point(std::size_t i, int dy = 0) const {
        const ivec4 r = row_rect(i);
        return {r.x + 60, r.y + 15 + dy};
    }
    // A press on a row, moves through the points, a release at the last.
    void drag(kdsdk::_vec2<int> from, std::initializer_list<kdsdk::_vec2<int>> through) {
        host.post_mouse_move(*win, from);
        host.post_mouse_down(*win, from);
        kdsdk::_vec2<int> last = from;
        for (auto p : through) {
            host.post_mouse_move(*win, p);
            last = p;
        }
        host.post_mouse_up(*win, last);
        host.dispatch_all();
    }
    ui::headless::headless_window& hw(ui::window& w) { return native(w); }

    std::vector<EffectsColorScheme> schemes;
    std::vector<EffectEntry> catalogue;
    std::vector<EffectListEntry> entries;
    std::unique_ptr<ui::window> win;
    std::unique_ptr<PreferencesEffectsScrollPanel> panel;
};

TEST_F(PreferenceLists, RowsFollowTheEntriesWithTheirColumnsAndButtons) {
    favourites({0, 1, 2});
    entries[1].key = "shine";                    // an alias
    entries[2].override_effect = &catalogue[3];  // an override
    PreferencesEffectsScrollPanel& list = favourites_list();

    ASSERT_EQ(list.rows.size(), 3u);
    ASSERT_NE(list.new_row, nullptr);
    ASSERT_EQ(list.row_box.children().size(), 4u);  // the rows, then "New +"
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.rows[i]->entry, &entries[i]);
        EXPECT_EQ(list.rows[i]->index, i);
        EXPECT_EQ(list.rows[i]->rect().y, static_cast<int>(30 * i));
        EXPECT_EQ(list.rows[i]->rect().w, 462);  // the view: the list less its scroll bar
    }
    EXPECT_EQ(list.new_row->rect().y, 90);
    EXPECT_TRUE(list.scroll_bar.is_visible(false));

    // Each column's button at its right end; the alias and override buttons only when set.
    struct Expect {
        std::size_t row;
        bool alias, override_;
    } expect[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const Expect& e : expect) {
        const PreferencesEffectSlot& r = *list.rows[e.row];
        EXPECT_TRUE(r.remove_button.is_visible(false));
        EXPECT_EQ(r.alias_button.is_visible(false), e.alias) << e.row;
        EXPECT_EQ(r.override_button.is_visible(false), e.override_) << e.row;
        EXPECT_EQ(r.override_button.rect().x, 462 - 32);
        EXPECT_EQ(r.alias_button.rect().x, 462 - 30 - 154);
        EXPECT_EQ(r.remove_button.rect().x, 462 - 30 - 154 - 102);
    }

    // The row's texts in their columns: name, alias at R - 152 - 96, override at R - 147.
    host.dispatch_all();
    const auto& log = drawer_of(*win).log;
    auto drawn = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(drawn("clipped_text 5 0 200 30 clip 5 0 173 30 Glow"));
    EXPECT_TRUE(drawn("clipped_text 214 0 200 30 clip 214 0 66 30 shine"));
    EXPECT_TRUE(drawn("clipped_text 315 0 200 30 clip 315 0 117 30 Fade In"));
}

TEST_F(PreferenceLists, DraggingMovesAnEntryToTheTopOrTheBottom) {
    favourites({0, 1, 2});
    favourites_list();
    // The first below the last: a drop in the lower half of the last row.
    drag(row_point(0), {row_point(0, 10), row_point(2, 5)});
    EXPECT_EQ(order(), "Glow, Drop Shadow, Gaussian Blur");
    EXPECT_FALSE(panel->drag_running());
    EXPECT_FALSE(hw(panel->drag_image).visible());
    EXPECT_FALSE(hw(panel->marker).visible());
    // The rows were made anew from the new order.
    EXPECT_EQ(panel->rows[0]->entry->effect->name, "Glow");

    // The last above the first: the upper half of the first row.
    drag(row_point(2), {row_point(2, -10), row_point(0, -10)});
    EXPECT_EQ(order(), "Gaussian Blur, Glow, Drop Shadow");
}

TEST_F(PreferenceLists, DropsOntoTheirOwnPlaceAndShortPressesChangeNothing) {
    favourites({0, 1, 2});
    favourites_list();
    const PreferencesEffectSlot* first = panel->rows[0].get();
    // Onto itself, and directly below itself (the upper half of the next row).
    drag(row_point(0), {row_point(0, 12)});
    drag(row_point(0), {row_point(1, -10)});
    EXPECT_EQ(order(), "Gaussian Blur, Glow, Drop Shadow");
    EXPECT_EQ(panel->rows[0].get(), first);  // nothing moved, nothing rebuilt

    // Seven units is still a click: no copy, no marker, no move.
    host.post_mouse_move(*win, row_point(0));
    host.post_mouse_down(*win, row_point(0));
    host.post_mouse_move(*win, row_point(0, 7));
    host.dispatch_all();
    EXPECT_FALSE(panel->drag_running());
    EXPECT_FALSE(hw(panel->drag_image).visible());
    host.post_mouse_move(*win, row_point(2, 5));
    host.post_mouse_up(*win, row_point(2, 5));
    host.dispatch_all();
    EXPECT_EQ(order(), "Gaussian Blur, Glow, Drop Shadow");
}

TEST_F(PreferenceLists, TheCopyAndTheMarkerFollowTheCursor) {
    favourites({0, 1, 2});
    favourites_list();
    host.post_mouse_move(*win, row_point(0));
    host.post_mouse_down(*win, row_point(0));
    host.post_mouse_move(*win, row_point(0, 8));  // far enough: the copy shows over the row
    host.dispatch_all();
    ASSERT_TRUE(panel->drag_running());
    ui::headless::headless_window& copy = hw(panel->drag_image);
    EXPECT_TRUE(copy.visible());
    EXPECT_EQ(copy.device_rect(), (ivec4{110, 120, 462, 30}));
    host.post_mouse_move(*win, row_point(1, 8));  // 38 units down: the lower half of row 1
    host.dispatch_all();
    EXPECT_EQ(copy.constant_alpha(), 127);
    EXPECT_EQ(copy.title(), "Effects Popup");
    // The row's screen rectangle moved by the cursor's way: (110, 120) + (0, 38).
    EXPECT_EQ(copy.device_rect(), (ivec4{110, 158, 462, 30}));
    // The marker over the gap before row 2: 2 units above its top, 4 high, the row's width.
    ui::headless::headless_window& marker = hw(panel->marker);
    EXPECT_EQ(marker.title(), "Marker");
    EXPECT_TRUE(marker.visible());
    EXPECT_EQ(panel->drop_index, 2);
    EXPECT_EQ(marker.device_rect(), (ivec4{110, 120 + 60 - 2, 462, 4}));
    // Below the last row: the marker at the last row's bottom, not at "New +".
    host.post_mouse_move(*win, row_point(2, 8));
    host.dispatch_all();
    EXPECT_EQ(panel->drop_index, 3);
    EXPECT_EQ(marker.device_rect().y, 120 + 90 - 2);
    host.post_mouse_up(*win, row_point(2, 8));
    host.dispatch_all();
    EXPECT_EQ(order(), "Glow, Drop Shadow, Gaussian Blur");
}

TEST_F(PreferenceLists, ARebuildDuringADragEndsIt) {
    favourites({0, 1, 2});
    favourites_list();
    host.post_mouse_move(*win, row_point(0));
    host.post_mouse_down(*win, row_point(0));
    host.post_mouse_move(*win, row_point(1, 8));
    host.dispatch_all();
    ASSERT_TRUE(panel->drag_running());
    ASSERT_EQ(ui::mouse::get_captured_widget(), panel->rows[0].get());
    ASSERT_GT(hw(*win).timer_count(), 0u);

    // Something else changes the list meanwhile (an entry goes, the list is made again).
    entries.erase(entries.begin() + 1);
    panel->rebuild();
    EXPECT_FALSE(panel->drag_running());
    EXPECT_EQ(panel->drag_image.row, nullptr);
    EXPECT_FALSE(hw(panel->drag_image).visible());
    EXPECT_FALSE(hw(panel->marker).visible());
    EXPECT_EQ(hw(*win).timer_count(), 0u);
    EXPECT_EQ(ui::mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(hw(*win).has_capture());

    // The rest of the gesture reaches a new row that never saw its press: no drop, no move.
    host.post_mouse_move(*win, row_point(1, 8));
    host.advance_time(200);
    host.post_mouse_up(*win, row_point(1, 8));
    host.dispatch_all();
    EXPECT_EQ(order(), "Gaussian Blur, Drop Shadow");
    EXPECT_FALSE(hw(panel->drag_image).visible());
}

TEST_F(PreferenceLists, HoldingTheCursorAboveTheListScrollsItToTheTop) {
    favourites({0, 1, 2, 3, 4, 5, 0, 1, 2, 3});
    favourites_list(150);  // 11 lines of 30 in a 150-unit view
    PreferencesEffectsScrollPanel& list = *panel;
    list.scroll_bar.set_value(list.scroll_bar.range(), true);
    host.dispatch_all();
    ASSERT_EQ(list.scroll_bar.range(), 330 - 150);
    // Press on the last entry row in view, pull the cursor above the list and hold it there.
    const kdsdk::_vec2<int> start{70, 20 + 150 - 45};
    host.post_mouse_move(*win, start);
    host.post_mouse_down(*win, start);
    host.post_mouse_move(*win, {70, 10});  // ten units above the list
    host.dispatch_all();
    ASSERT_TRUE(list.drag_running());
    int last = list.scroll_bar.value();
    for (int tick = 0; tick < 30 && list.scroll_bar.value() > 0; ++tick) {
        host.advance_time(50);
        EXPECT_LT(list.scroll_bar.value(), last);  // ten units every tick
        last = list.scroll_bar.value();
    }
    EXPECT_EQ(list.scroll_bar.value(), 0);
    EXPECT_EQ(list.drop_index, 0);
    // The marker sits above the first row, just inside the list's top.
    EXPECT_TRUE(hw(list.marker).visible());
    EXPECT_EQ(hw(list.marker).device_rect().y, 120 - 2);
    const std::string dragged = list.rows[9]->entry->effect->name;
    host.post_mouse_up(*win, {70, 10});
    host.dispatch_all();
    EXPECT_EQ(entries.front().effect->name, dragged);
    EXPECT_EQ(hw(*win).timer_count(), 0u);
}

TEST_F(PreferenceLists, ARebuildKeepsTheScrollPositionAsFarAsTheContentAllows) {
    favourites({0, 1, 2, 3, 4, 5, 0, 1, 2, 3});
    PreferencesEffectsScrollPanel& list = favourites_list(150);
    list.scroll_bar.set_value(60, true);
    list.rebuild();
    EXPECT_EQ(list.scroll_bar.value(), 60);
    EXPECT_EQ(list.row_box.rect().y, -60);
    // Six entries and "New +" are 210 units: the list can scroll 60 at most.
    list.scroll_bar.set_value(list.scroll_bar.range(), true);
    entries.resize(6);
    list.rebuild();
    host.dispatch_all();
    EXPECT_EQ(list.scroll_bar.range(), 60);
    EXPECT_EQ(list.scroll_bar.value(), 60);
    EXPECT_EQ(list.row_box.rect().y, -60);
}

TEST_F(PreferenceLists, ShortcutSlotsDragWithinTheFilledSlots) {
    std::vector<EffectListEntry> slots(9);
    slots[0] = {"Gau", &catalogue[0], nullptr};
    slots[1] = {"Glo", &catalogue[1], nullptr};
    entries = slots;
    panel = std::make_unique<PreferencesEffectsScrollPanel>(nullptr, &entries, 0, &schemes[1]);
    panel->number_column = true;
    panel->second_column = true;
    panel->scroll_bar_on = false;
    panel->create(win->root(), {10, 20, 303, 270});
    win->show(true);
    host.dispatch_all();
    ASSERT_EQ(panel->rows.size(), 9u);
    EXPECT_EQ(panel->new_row, nullptr);
    EXPECT_FALSE(panel->scroll_bar.is_visible(false));
    EXPECT_EQ(panel->rows[0]->rect().w, 303);
    // Slot numbers, names after the number column, labels in the second column; no alias
    // button beside a label, and an empty slot has no buttons at all.
    const auto& log = drawer_of(*win).log;
    auto drawn = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(drawn("text 5 0 20 30 1"));
    EXPECT_TRUE(drawn("text 5 0 20 30 9"));
    EXPECT_TRUE(drawn("clipped_text 35 0 200 30 clip 35 0 136 30 Gaussian Blur"));
    EXPECT_TRUE(drawn("clipped_text 207 0 200 30 clip 207 0 66 30 Gau"));
    EXPECT_FALSE(panel->rows[0]->alias_button.is_visible(false));
    EXPECT_TRUE(panel->rows[0]->remove_button.is_visible(false));
    EXPECT_FALSE(panel->rows[4]->remove_button.is_visible(false));

    // The first slot dragged far below the empty slots lands after the filled ones.
    drag(row_point(0), {row_point(0, 10), row_point(7, 5)});
    EXPECT_EQ(order(), "Glow, Gaussian Blur, -, -, -, -, -, -, -");
    EXPECT_EQ(entries.size(), 9u);
    // An empty slot does not drag.
    drag(row_point(5), {row_point(5, 10), row_point(0, -10)});
    EXPECT_FALSE(panel->drag_running());
    EXPECT_EQ(order(), "Glow, Gaussian Blur, -, -, -, -, -, -, -");
}

}  // namespace
}  // namespace quorix
