/*
 * These tests check a panel divided in two by a movable splitter: where the bar and the panes
 * land, how a drag is limited, what a resize preserves and what is painted. The bar's start is the
 * length times the ratio, less half the thickness in whole units, and after a drag the ratio is
 * worked back from the bar in the same way. A layout reports the ratio through value_changed, and
 * the fixture checks it against the panel inside the handler. Orientation 1 sets the panes side by
 * side, 0 stacks them.
 */
#include "kdsdk/ui/widgets/split_panel.h"

#include "kdsdk/ui/mouse.h"

#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// A 400 x 300 split panel at the window's origin, thickness 3.
class SplitPanelTest : public widget_test {
protected:
    void make(int thickness = 3, ivec4 r = {0, 0, 400, 300}) {
        split.set_name("split");
        // The thickness is set before create so that the first layout already uses it.
        split.theme().set_style("splitpanel_split_thickness", std::int32_t{thickness});
        split.create(win->root(), r);
        event_manager::instance()->add_event(&split, &rec, event_type::value_changed, [this](const event_info& e) {
            // The event parameter is the address of a float, not the value, so the handler reads
            // it at once and keeps a copy.
            const float seen = *reinterpret_cast<const float*>(static_cast<std::uintptr_t>(e.parameter));
            EXPECT_EQ(seen, split.ratio());
            EXPECT_EQ(e.state, event_state_done);
            EXPECT_EQ(e.agent, 1);
            ratios.push_back(seen);
        });
    }
    int first_w() const { return split.first_pane->rect().w; }
    int second_x() const { return split.second_pane->rect().x; }
    int second_w() const { return split.second_pane->rect().w; }

    split_panel split;
    recorder rec;
    std::vector<float> ratios;
};

TEST_F(SplitPanelTest, CreatedPanelIsSplitInTheMiddle) {
    make();
    // A new panel centres the bar by its start, (400 - 3) / 2 = 198. Setting the ratio to 0.5
    // instead gives 200 - 1 = 199.
    EXPECT_EQ(split.splitter_rect(), (ivec4{198, 0, 3, 300}));
    EXPECT_EQ(split.first_pane->rect(), (ivec4{0, 0, 198, 300}));
    EXPECT_EQ(split.second_pane->rect(), (ivec4{201, 0, 199, 300}));
    EXPECT_EQ(split.first_pane->parent(), &split);
    EXPECT_EQ(split.first_pane->theme().get_style<vec4>("default_back_color"),
              split.theme().get_style<vec4>("default_back_color"));
}

TEST_F(SplitPanelTest, RatioPlacesTheSplitterAndEveryLayoutReportsTheRatio) {
    make();
    // This drops whatever was reported earlier, so the count below covers the one call.
    ratios.clear();
    split.set_split_ratio(0.25f);
    EXPECT_EQ(split.splitter_rect().x, 99);
    EXPECT_EQ(first_w(), 99);
    EXPECT_EQ(second_x(), 102);
    EXPECT_EQ(second_w(), 298);
    ASSERT_EQ(ratios.size(), 1u);
    EXPECT_FLOAT_EQ(ratios[0], 0.25f);
    // A ratio of 1 would put the bar at 399. It is held at 400 - 3 = 397, and the ratio is then
    // corrected to (397 + 1) / 400.
    split.set_split_ratio(7.0f);  // clamped to 1, then the bar kept inside the panel
    EXPECT_EQ(split.splitter_rect().x, 397);
    EXPECT_FLOAT_EQ(split.ratio(), 398.0f / 400);
}

TEST_F(SplitPanelTest, DragStopsAtTheMinimums) {
    make();
    split.first_minimum = 100;
    split.second_minimum = 100;
    split.set_split_ratio(0.5f);
    const int x = split.splitter_rect().x;
    move({x + 1, 150});
    EXPECT_TRUE(split.is_splitter_hover());
    EXPECT_EQ(host.cursor_shape, cursor_size_we);
    // The bar starts at 199 and is grabbed at 200, so during the drag it stays 1 unit behind the
    // mouse.
    down({x + 1, 150});
    EXPECT_TRUE(split.is_dragging());
    EXPECT_EQ(mouse::get_captured_widget(), &split);
    EXPECT_TRUE(native(*win).has_capture());
    move({11, 150});  // splitter to x 10
    EXPECT_EQ(split.splitter_rect().x, 100);
    EXPECT_FLOAT_EQ(split.ratio(), 101.0f / 400);
    // The second pane's minimum stops the bar at 400 - 100 - 3 = 297.
    move({391, 150});  // x 390
    EXPECT_EQ(split.splitter_rect().x, 297);
    EXPECT_EQ(second_w(), 100);
    move({201, 150});  // inside the limits: follows the mouse
    EXPECT_EQ(split.splitter_rect().x, 200);
    EXPECT_FLOAT_EQ(split.ratio(), 201.0f / 400);
    up({201, 150});
    EXPECT_FALSE(split.is_dragging());
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(native(*win).has_capture());
}

// At thickness 3 the panes start at 99 and 298. Going to 600, keeping the first gives 600 - 99 - 3
// = 498 for the second, keeping the second gives 600 - 298 - 3 = 299 for the first, and keeping
// neither puts the bar at 150 - 1 = 149.
TEST_F(SplitPanelTest, ResizeKeepsTheChosenPaneOrTheProportion) {
    struct row {
        int thickness;
        bool keep_first, keep_second;
        int first_w, second_w;
    };
    // From 400 to 600 wide at ratio 0.25.
    const row rows[] = {
        {3, true, false, 99, 498},   {10, true, false, 95, 495},  {3, false, true, 299, 298},
        {10, false, true, 295, 295}, {3, false, false, 149, 448},
    };
    for (const row& r : rows) {
        split_panel s;
        s.theme().set_style("splitpanel_split_thickness", std::int32_t{r.thickness});
        s.create(win->root(), {0, 0, 400, 300});
        *s.keep_first = r.keep_first;
        *s.keep_second = r.keep_second;
        s.set_split_ratio(0.25f);
        // The widths are read after the ratio is set, because they are what a kept pane has to
        // return to.
        const int before_first = s.first_pane->rect().w, before_second = s.second_pane->rect().w;
        s.set_rect({0, 0, 600, 300});
        EXPECT_EQ(s.first_pane->rect().w, r.first_w) << r.thickness << r.keep_first << r.keep_second;
        EXPECT_EQ(s.second_pane->rect().w, r.second_w) << r.thickness << r.keep_first << r.keep_second;
        if (r.keep_first) {
            EXPECT_EQ(s.first_pane->rect().w, before_first);
        }
        if (r.keep_second) {
            EXPECT_EQ(s.second_pane->rect().w, before_second);
        }
        EXPECT_EQ(s.splitter_rect().h, 300);
        // And back: a kept pane survives a round trip unchanged.
        s.set_rect({0, 0, 400, 300});
        if (r.keep_first) {
            EXPECT_EQ(s.first_pane->rect().w, before_first);
        }
        if (r.keep_second) {
            EXPECT_EQ(s.second_pane->rect().w, before_second);
        }
    }
}

TEST_F(SplitPanelTest, KeepFlagsCanPointAtTheUsersBool) {
    make();
    bool mine = true;
    // The flag is read through the pointer when the panel is resized. The first pane stays at 99;
    // by proportion it would become 800 * 0.25 - 1 = 199.
    split.keep_first = &mine;
    split.set_split_ratio(0.25f);
    split.set_rect({0, 0, 800, 300});
    EXPECT_EQ(first_w(), 99);
}

TEST_F(SplitPanelTest, RightClickStacksThePanesAndBack) {
    make();
    split.set_split_ratio(0.25f);
    const float ratio = split.ratio();
    // A right click on the bar turns the panel and centres the bar on the new axis, (300 - 3) / 2
    // = 148, but leaves the stored ratio at 0.25.
    down({100, 150}, 2);
    EXPECT_EQ(split.orientation(), 0);
    EXPECT_EQ(split.splitter_rect(), (ivec4{0, 148, 400, 3}));
    EXPECT_EQ(split.first_pane->rect(), (ivec4{0, 0, 400, 148}));
    EXPECT_EQ(split.second_pane->rect(), (ivec4{0, 151, 400, 149}));
    EXPECT_FLOAT_EQ(split.ratio(), ratio);
    move({200, 149});
    EXPECT_EQ(host.cursor_shape, cursor_size_ns);
    move({200, 50});
    EXPECT_EQ(host.cursor_shape, cursor_arrow);
    down({200, 149}, 2);
    EXPECT_EQ(split.orientation(), 1);
    // Turning back centres the bar again at 198 and does not restore the earlier 99.
    EXPECT_EQ(split.splitter_rect(), (ivec4{198, 0, 3, 300}));
}

TEST_F(SplitPanelTest, StackedDragAndMiddleButton) {
    make();
    // The right click stacks the panes, so the bar now covers y 148 to 150 and the clicks at y 149
    // hit it.
    down({199, 150}, 2);
    down({200, 149}, 1);  // middle: nothing
    EXPECT_FALSE(split.is_dragging());
    down({200, 149});
    move({200, 60});
    // Grabbed 1 unit below its start, the bar follows to 60 - 1 = 59.
    EXPECT_EQ(split.splitter_rect().y, 59);
    EXPECT_EQ(split.first_pane->rect().h, 59);
    up({200, 60});
}

TEST_F(SplitPanelTest, NewThicknessRecentresAndKeepsTheRatio) {
    make();
    split.set_split_ratio(0.25f);
    // The bar is placed anew around the same ratio: 100 - 5 = 95, and the second pane starts at 95
    // + 11 = 106.
    split.theme().set_style("splitpanel_split_thickness", std::int32_t{11});
    EXPECT_EQ(split.splitter_rect(), (ivec4{95, 0, 11, 300}));
    EXPECT_EQ(second_x(), 106);
}

TEST_F(SplitPanelTest, DrawsBarGripAndEdges) {
    make();
    split.set_split_ratio(0.25f);
    const auto calls = paint("split");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].rfind("rect 0 0 400 300 ", 0), 0u);
    EXPECT_EQ(calls[1], "rect 99 0 3 300 " + colour(split.theme().get_style<vec4>("splitpanel_back_color")));
    EXPECT_EQ(calls[2], "line 100.5 130.5 100.5 170.5");
    EXPECT_EQ(calls[3], "line 99.5 0.5 99.5 300.5");
    EXPECT_EQ(calls[4], "line 101.5 0.5 101.5 300.5");
}

TEST_F(SplitPanelTest, EmptyPanelKeepsAFiniteRatio) {
    make(3, {0, 0, 0, 0});
    split.first_minimum = 10;
    split.set_split_ratio(0.3f);
    EXPECT_FLOAT_EQ(split.ratio(), 0.3f);
}

}  // namespace
}  // namespace kdsdk::ui::testing
