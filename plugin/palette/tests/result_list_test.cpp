// The result list on a window of its own (headless backend): its lines and their places, rows
// made only as they come into view, keyboard navigation with the scroll position, hover, the
// drawing in both colour schemes, and a list emptied before its catalogue goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/effect_search.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/palette/result_list.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::EffectResultList;
using quorix::EffectSlot;
using quorix::HeaderSlot;

EffectEntry entry(std::string name, bool preset) {
    EffectEntry e;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    e.is_preset = preset;
    return e;
}

// `effects` effect entries "Blur 0", "Blur 1", ... then `presets` presets "Blur Preset 0", ...,
// and one preset "Glow Preset".
std::vector<EffectEntry> catalogue(int effects, int presets) {
    std::vector<EffectEntry> c;
    for (int i = 0; i < effects; ++i) c.push_back(entry("Blur " + std::to_string(i), false));
    for (int i = 0; i < presets; ++i) c.push_back(entry("Blur Preset " + std::to_string(i), true));
    c.push_back(entry("Glow Preset", true));
    return c;
}

struct owner : quorix::EffectsPopupInterface {
    void select_slot(EffectSlot* row) override {
        ++selections;
        if (list) list->select_slot(row);
    }
    EffectResultList* list = nullptr;
    int selections = 0;
};

// The palette's list area: a view at (1, 45) 377 x 231, the list inside it, the scroll bar
// beside it.
class ResultList : public ::testing::Test {
protected:
    ResultList() : schemes(quorix::build_color_schemes()), list(&rows_owner, true), bar(ui::scroll_vertical, false) {
        rows_owner.list = &list;
        win.create("rows", {0, 0, 397, 278}, 0);
        view.create(win.root(), {1, 45, 377, 231});
        list.create(view, {0, 0, 377, 20});
        bar.create(win.root(), {379, 46, 16, 229});
        bar.set_scroll_panel(&list);
        list.set_scroll_bar(&bar);
        bar.set_colors(schemes[0]);
        // Names the drawing log can tell apart.
        list.on_row_created = [](EffectSlot& row) { row.set_name("row" + std::to_string(row.index)); };
        win.show(true);
    }

    void search(const std::string& query, int scheme = 0) {
        list.show_results(quorix::search_effects(query, effects, {}, {}), query.empty(), {}, &schemes[scheme]);
    }
    ui::headless::headless_drawer& drawer() {
        return static_cast<ui::headless::headless_drawer&>(win.drawer()->native());
    }
    // The calls one widget's draw handler made in a full repaint.
    std::vector<std::string> drawn(const ui::widget& w) {
        drawer().log.clear();
        win.update_rect({0, 0, 397, 278});
        host.dispatch_all();
        std::vector<std::string> out;
        bool inside = false;
        for (const std::string& line : drawer().log) {
            if (line.rfind("start ", 0) == 0)
                inside = line.rfind("start " + w.name() + " ", 0) == 0;
            else if (line.rfind("end ", 0) == 0)
                inside = false;
            else if (inside)
                out.push_back(line);
        }
        return out;
    }
    std::size_t selected() const { return list.selected_row() ? list.selected_row()->index : SIZE_MAX; }
    std::vector<std::size_t> highlighted() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < list.row_count(); ++i) {
            if (list.row(i) && list.row(i)->highlighted) out.push_back(i);
        }
        return out;
    }

    ui::headless::platform host;
    std::vector<quorix::EffectsColorScheme> schemes;
    std::vector<EffectEntry> effects = catalogue(3, 2);
    owner rows_owner;
    ui::window win;
    ui::generic_panel view;
    EffectResultList list;
    quorix::EffectsScrollBar bar;
};

struct line {
    std::string what;  // a header's title, or a row's display name
    int y;
    friend bool operator==(const line&, const line&) = default;
};
std::ostream& operator<<(std::ostream& o, const line& l) { return o << "{" << l.what << " at " << l.y << "}"; }

std::vector<line> lines(const EffectResultList& list) {
    std::vector<line> out;
    for (const ui::widget* w : list.children()) {
        if (const auto* h = dynamic_cast<const HeaderSlot*>(w)) out.push_back({std::string(h->title), h->rect().y});
        if (const auto* r = dynamic_cast<const EffectSlot*>(w))
            out.push_back({r->effect ? r->effect->name : "?", r->rect().y});
    }
    std::sort(out.begin(), out.end(), [](const line& a, const line& b) { return a.y < b.y; });
    return out;
}

struct lines_case {
    const char* query;
    std::vector<line> expected;
    int height;
};

TEST_F(ResultList, HeadersLeadTheirSectionsAndNoMatchesStandsAlone) {
    const lines_case cases[] = {
        {"blur",
         {{"Effects", 0},
          {"Blur 0", 20},
          {"Blur 1", 50},
          {"Blur 2", 80},
          {"Presets", 110},
          {"Blur Preset 0", 130},
          {"Blur Preset 1", 160}},
         190},
        // presets only: the "Effects" header still comes first, straight above "Presets"
        {"glow", {{"Effects", 0}, {"Presets", 20}, {"Glow Preset", 40}}, 70},
        {"zz", {{"No Matches", 0}}, 20},
        {"", {}, 0},
    };
    for (const lines_case& c : cases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\"");
        search(c.query);
        EXPECT_EQ(lines(list), c.expected);
        EXPECT_EQ(list.rect().h, c.height);
        EXPECT_EQ(list.content_height(), c.height);
        for (const ui::widget* w : list.children()) EXPECT_EQ(w->rect().w, 377);
        // The first row is selected and highlighted; nothing is without rows.
        if (list.row_count() > 0) {
            EXPECT_EQ(list.selected_row(), list.row(0));
            EXPECT_EQ(highlighted(), std::vector<std::size_t>{0});
        } else {
            EXPECT_EQ(list.selected_row(), nullptr);
        }
    }
    search("zz");
    ASSERT_NE(list.effects_header(), nullptr);
    EXPECT_EQ(list.effects_header()->accent_color, (vec4{0, 0, 0, 0}));
    search("blur");
    EXPECT_EQ(list.effects_header()->accent_color, schemes[0].effects_header_color);
    EXPECT_EQ(list.presets_header()->accent_color, schemes[0].presets_header_color);
    EXPECT_EQ(list.effects_header()->text_color, schemes[0].header_text_color);
}

TEST_F(ResultList, RowsAreMadeOnlyAsTheyComeIntoView) {
    effects = catalogue(3000, 600);
    search("blur");
    ASSERT_EQ(list.row_count(), 3600u);
    EXPECT_EQ(list.content_height(), 20 + 3000 * 30 + 20 + 600 * 30);
    // Lines 20 .. 230 of a 231-unit view: rows 0 to 7.
    EXPECT_EQ(list.made_rows(), 8u);
    EXPECT_NE(list.row(7), nullptr);
    EXPECT_EQ(list.row(8), nullptr);

    // Dragged to the end: the rows there are made, those in between never are.
    bar.change_value(bar.range(), true);
    EXPECT_EQ(list.scroll_position(), list.content_height() - 231);
    EXPECT_NE(list.row(3599), nullptr);
    EXPECT_EQ(list.row(1800), nullptr);
    EXPECT_LE(list.made_rows(), 8u + 9u);
    // A wider view widens what exists.
    view.set_rect({1, 45, 395, 231});
    EXPECT_EQ(list.row(3599)->rect().w, 395);

    // A new search starts at the top with a handful of rows again.
    search("blur 1");
    EXPECT_EQ(list.scroll_position(), 0);
    EXPECT_LE(list.made_rows(), 8u);
}

struct nav_step {
    int key;
    std::size_t selected;
    int scroll;
};

TEST_F(ResultList, DownUpAndTabWrapJumpAndScrollTheRowIntoView) {
    // 10 effects and 5 presets: 490 units of lines in a 231-unit view, 259 of scroll range.
    effects = catalogue(10, 5);
    search("blur");
    ASSERT_EQ(list.row_count(), 15u);
    const nav_step steps[] = {
        {quorix::nav_key_up, 14, 259},   // before the first: the last, its bottom at the view's
        {quorix::nav_key_down, 0, 20},   // after the last: the first, its top at the view's
        {quorix::nav_key_tab, 10, 139},  // from an effect to the first preset (y 340, bottom 370)
        {quorix::nav_key_tab, 0, 20},    // from a preset to the first row
        {quorix::nav_key_down, 1, 20},   // in view already: no scrolling
        {'A', 1, 20},                    // any other key keeps the row
        {quorix::nav_key_up, 0, 20},
        {quorix::nav_key_up, 14, 259},
        {quorix::nav_key_up, 13, 259},
    };
    for (const nav_step& s : steps) {
        SCOPED_TRACE("key " + std::to_string(s.key) + " to row " + std::to_string(s.selected));
        list.navigate(s.key);
        EXPECT_EQ(selected(), s.selected);
        EXPECT_EQ(list.scroll_position(), s.scroll);
        EXPECT_EQ(bar.value(), s.scroll);
        EXPECT_EQ(highlighted(), std::vector<std::size_t>{s.selected});
    }

    // Without presets Tab stays; without rows nothing happens.
    effects = catalogue(10, 0);
    search("blur");
    list.navigate(quorix::nav_key_down);
    list.navigate(quorix::nav_key_tab);
    EXPECT_EQ(selected(), 1u);
    search("zz");
    list.navigate(quorix::nav_key_down);
    EXPECT_EQ(list.selected_row(), nullptr);
}

TEST_F(ResultList, HoverHighlightsAndSelectsAndTheRowStaysSelectedAfterTheMouseLeaves) {
    search("blur");
    // Row 2 spans 80 .. 110 in the list, 125 .. 155 in the window.
    host.post_mouse_move(win, {100, 140});
    host.dispatch_all();
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{2});
    EXPECT_EQ(rows_owner.selections, 1);

    // Out of the list: no row is drawn highlighted, but row 2 stays the selected one.
    host.post_mouse_move(win, {100, 10});
    host.dispatch_all();
    EXPECT_EQ(selected(), 2u);
    EXPECT_TRUE(highlighted().empty());

    // The keyboard goes on from there.
    list.navigate(quorix::nav_key_down);
    EXPECT_EQ(selected(), 3u);
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{3});

    // Onto another row: the one selected before loses its highlight.
    host.post_mouse_move(win, {100, 80});  // row 0
    host.dispatch_all();
    EXPECT_EQ(selected(), 0u);
    EXPECT_EQ(highlighted(), std::vector<std::size_t>{0});
}

std::string rect_line(int w, int h, vec4 c) {
    return kdsdk::format("rect 0 0 %d %d %g %g %g %g", w, h, c.r, c.g, c.b, c.a);
}

TEST_F(ResultList, RowsAndHeadersDrawInEitherSchemeWithFixedHighlights) {
    for (int s : {0, 1}) {
        SCOPED_TRACE(s == 0 ? "Dark" : "Light");
        const quorix::EffectsColorScheme& scheme = schemes[s];
        search("blur", s);
        list.effects_header()->set_name("effects_header");
        list.presets_header()->set_name("presets_header");

        // The first row highlighted in the effect colour, the second in the row colour.
        EXPECT_EQ(drawn(*list.row(0)), (std::vector<std::string>{rect_line(377, 30, EffectSlot::effect_highlight_color),
                                                                 "text 42 2 373 26 Blur 0"}));
        EXPECT_EQ(drawn(*list.row(1)).front(), rect_line(377, 30, scheme.row_back_color));
        // The header: its band, the dot, the title.
        EXPECT_EQ(drawn(*list.effects_header()),
                  (std::vector<std::string>{rect_line(377, 20, scheme.header_back_color), "image 19 7 7 7",
                                            "text 34 2 373 16 Effects"}));
        EXPECT_EQ(drawn(*list.presets_header()).front(), rect_line(377, 20, scheme.header_back_color));

        // A preset row highlights in the preset colour.
        list.navigate(quorix::nav_key_tab);
        EXPECT_EQ(drawn(*list.row(3)).front(), rect_line(377, 30, EffectSlot::preset_highlight_color));
        EXPECT_EQ(drawn(*list.row(0)).front(), rect_line(377, 30, scheme.row_back_color));
    }
    // "No Matches" has no dot.
    search("zz");
    list.effects_header()->set_name("no_matches");
    const std::vector<std::string> header = drawn(*list.effects_header());
    EXPECT_EQ(
        std::count_if(header.begin(), header.end(), [](const std::string& l) { return l.rfind("image", 0) == 0; }), 0);
}

TEST_F(ResultList, ScrollBarDrawsItsBackgroundThumbAndGripsInTheSchemeColours) {
    effects = catalogue(30, 0);
    search("blur");
    bar.set_name("bar");
    for (int s : {0, 1}) {
        bar.set_colors(schemes[s]);
        const std::vector<std::string> calls = drawn(bar);
        ASSERT_GE(calls.size(), 5u);
        EXPECT_EQ(calls[0], rect_line(16, 229, schemes[s].list_area_color));
        const ivec4 b = bar.bar_rect();
        EXPECT_EQ(calls[1],
                  kdsdk::format("rect %d %d %d %d %g %g %g %g", b.x, b.y, b.w, b.h, schemes[s].scroll_bar_color.r,
                                schemes[s].scroll_bar_color.g, schemes[s].scroll_bar_color.b, 1.0));
        const int c = b.h / 2 + b.y;
        EXPECT_EQ(calls[2], kdsdk::format("line 4.5 %g 12.5 %g", c - 3 + 0.5, c - 3 + 0.5));
        EXPECT_EQ(calls[3], kdsdk::format("line 4.5 %g 12.5 %g", c + 0.5, c + 0.5));
        EXPECT_EQ(calls[4], kdsdk::format("line 4.5 %g 12.5 %g", c + 3 + 0.5, c + 3 + 0.5));
        EXPECT_EQ(bar.grip_color, schemes[s].scroll_grip_color);
    }
}

TEST_F(ResultList, ShortcutLabelsStopAtTheFirstEmptySlot) {
    const std::vector<EffectListEntry> slots = {{"Blu", &effects[0], nullptr},
                                                {"Glo", &effects[5], nullptr},
                                                {"", nullptr, nullptr},
                                                {"Bl2", &effects[1], nullptr}};
    EXPECT_EQ(quorix::shortcut_labels(slots), (std::vector<std::string>{"Blu", "Glo"}));
    EXPECT_TRUE(quorix::shortcut_labels({{"", nullptr, nullptr}, {"Blu", &effects[0], nullptr}}).empty());
    // Every row carries them.
    list.show_results(quorix::search_effects("blur", effects, {}, {}), false, quorix::shortcut_labels(slots),
                      &schemes[0]);
    EXPECT_EQ(list.row(0)->shortcut_labels, (std::vector<std::string>{"Blu", "Glo"}));
}

// A list emptied before its catalogue goes: nothing painted, chosen or hovered afterwards can
// reach the freed entries (AddressSanitizer watches in the posix flavour).
TEST_F(ResultList, AListClearedBeforeItsCatalogueGoesNeverReachesTheOldEntries) {
    auto old_catalogue = std::make_unique<std::vector<EffectEntry>>(catalogue(40, 5));
    list.show_results(quorix::search_effects("blur", *old_catalogue, {}, {}), false, {}, &schemes[0]);
    host.post_mouse_move(win, {100, 140});
    host.dispatch_all();
    EffectSlot* hovered = list.selected_row();
    ASSERT_NE(hovered, nullptr);

    list.clear();
    old_catalogue.reset();
    EXPECT_EQ(list.selected_row(), nullptr);
    EXPECT_EQ(list.row_count(), 0u);
    EXPECT_TRUE(list.children().empty());
    EXPECT_EQ(list.rect().h, 0);
    // The hovered row is gone with the others: the window no longer knows it.
    EXPECT_NE(win.hovered_widget(), hovered);
    list.navigate(quorix::nav_key_down);
    host.post_mouse_move(win, {100, 170});
    win.update_rect({0, 0, 397, 278});
    host.dispatch_all();
    EXPECT_EQ(list.selected_row(), nullptr);

    // The next catalogue lists as usual.
    list.show_results(quorix::search_effects("blur", effects, {}, {}), false, {}, &schemes[0]);
    EXPECT_EQ(list.row(0)->effect, &effects[0]);
}

// A row's own handler may rerun the search (the row menu's favourite and blacklist do): the
// row is taken out of the list at once and freed only once the handler has returned.
TEST_F(ResultList, ASearchRerunFromInsideARowsHandlerLeavesTheRowAlive) {
    int reruns = 0;
    list.on_row_created = [&](EffectSlot& row) {
        ui::event_manager::instance()->add_event(&row, &row, ui::event_type::mouse_down,
                                                 [&, r = &row](const ui::event_info&) {
                                                     ++reruns;
                                                     search("blur");
                                                     // Still a live object after the rebuild, though no longer in the
                                                     // list.
                                                     r->update();
                                                     EXPECT_EQ(r->parent(), nullptr);
                                                 });
    };
    search("blur");
    host.post_mouse_down(win, {100, 140});
    host.post_mouse_down(win, {100, 140});
    host.dispatch_all();
    EXPECT_EQ(reruns, 2);
    EXPECT_EQ(selected(), 0u);
}

}  // namespace
