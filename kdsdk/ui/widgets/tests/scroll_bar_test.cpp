/*
 * These tests drive a scroll bar that moves a panel inside a viewport and check three things
 * together: the panel's position, the thumb's rectangle and the values reported by value_changed.
 * The range is the panel's length minus the viewport's, and the ratio converts between panel units
 * and thumb travel. Scrolling is stored as the panel's negative offset, so value 350 means a panel
 * at -350. The ways of scrolling differ in whether they snap to the step of 10, clamp the reported
 * value or fire at all, and the tests pin down each case.
 */
#include "kdsdk/ui/widgets/scroll_bar.h"

#include <cmath>
#include <limits>

#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// A 200 x 300 viewport at the window's origin holding the panel; the bar stands at x 300.
class ScrollBarTest : public widget_test {
protected:
    // The horizontal form is the vertical one with x and y exchanged. Passing min_size as false
    // keeps the theme's default minimum thumb length.
    void make(bool buttons = false, int content = 1000, int bar_length = 300, scroll_type type = scroll_vertical,
              bool min_size = true) {
        const bool v = type == scroll_vertical;
        viewport.create(win->root(), v ? ivec4{0, 0, 200, 300} : ivec4{0, 0, 300, 200});
        panel = std::make_unique<widget>();
        panel->create(viewport, v ? ivec4{0, 0, 200, content} : ivec4{0, 0, content, 200});
        bar = std::make_unique<scroll_bar>(type, buttons);
        bar->set_name("bar");
        if (min_size) bar->theme().set_style("scroll_min_size", 20);
        bar->create(win->root(), v ? ivec4{300, 0, 12, bar_length} : ivec4{0, 300, bar_length, 12});
        bar->set_scroll_panel(panel.get());
        // The listener is added after the panel is attached, so values holds nothing from the
        // set-up. The parameter is read as a signed number because a drag can report a negative
        // value.
        event_manager::instance()->add_event(bar.get(), &rec, event_type::value_changed, [this](const event_info& e) {
            values.push_back(static_cast<int>(static_cast<std::int64_t>(e.parameter)));
        });
    }
    // Taking the list also empties it, so an expectation sees only the events since the previous
    // take.
    std::vector<int> take() { return std::exchange(values, {}); }
    int panel_y() const { return panel->rect().y; }

    // Members are destroyed in reverse order: the bar goes before its panel, and the panel before
    // the viewport that holds it.
    widget viewport;
    std::unique_ptr<widget> panel;
    std::unique_ptr<scroll_bar> bar;
    recorder rec;
    std::vector<int> values;
};

TEST_F(ScrollBarTest, ThumbAndRatioOfAnOverflowingPanel) {
    make();
    EXPECT_EQ(bar->range(), 700);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 12, 20}));  // max(20, 300 - 700)
    EXPECT_FLOAT_EQ(bar->ratio(), 0.4f);                // 280 / 700

    // The thumb moves by value times ratio: 350 * 0.4 = 140.
    bar->set_value(350, false);
    EXPECT_EQ(panel_y(), -350);
    EXPECT_EQ(bar->value(), 350);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 140, 12, 20}));
    // Snapped down to the step unless exact, and always kept inside the range.
    bar->set_value(355, false);
    EXPECT_EQ(panel_y(), -350);
    bar->set_value(355, true);
    EXPECT_EQ(panel_y(), -355);
    bar->set_value(5000, true);
    EXPECT_EQ(panel_y(), -700);
    bar->set_value(-20, true);
    EXPECT_EQ(panel_y(), 0);
    EXPECT_TRUE(take().empty());  // set_value fires nothing
}

// The thumb is the track less the range, 300 - 20 = 280, which is above the minimum of 20. The 20
// units of travel left match the range, so the ratio is 1.
TEST_F(ScrollBarTest, SlightOverflowGivesALongThumb) {
    make(false, 320);
    EXPECT_EQ(bar->range(), 20);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 12, 280}));
    EXPECT_FLOAT_EQ(bar->ratio(), 1.0f);
}

TEST_F(ScrollBarTest, SettingThePanelMovesItBackToItsStart) {
    viewport.create(win->root(), {0, 0, 200, 300});
    widget p;
    p.create(viewport, {5, -400, 200, 1000});
    scroll_bar b(scroll_vertical, false);
    b.create(win->root(), {300, 0, 12, 300});
    b.set_scroll_panel(&p);
    // Only the scrolled axis is reset; the panel's x of 5 stays.
    EXPECT_EQ(p.rect(), (ivec4{5, 0, 200, 1000}));
    EXPECT_EQ(b.value(), 0);
}

TEST_F(ScrollBarTest, DragSnapsThePanelWhileTheEventCarriesTheRequestedValue) {
    make();
    bar->set_value(350, false);
    // The thumb must not jump when grabbed, so the 5 units between its start and the mouse are
    // taken off every later position.
    down({306, 145});  // on the thumb (140 to 160); the drag offset is 145 - 140
    EXPECT_TRUE(bar->dragging());
    EXPECT_EQ(mouse::get_captured_widget(), bar.get());
    EXPECT_TRUE(native(*win).has_capture());
    move({306, 150});  // (150 - 5) / 0.4 = 362
    EXPECT_EQ(panel_y(), -360);
    move({306, 400});  // 987, beyond the range: the panel stops at its end
    EXPECT_EQ(panel_y(), -700);
    move({306, -50});  // -137, before the start
    EXPECT_EQ(panel_y(), 0);
    // The event carries the value worked out from the mouse, cut towards zero (-137.5 gives -137),
    // neither snapped nor clamped. The panel itself went to 360, 700 and 0.
    EXPECT_EQ(take(), (std::vector<int>{362, 987, -137}));
    up({306, -50});
    EXPECT_FALSE(bar->dragging());
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(native(*win).has_capture());
    // Once the button is released and the capture gone, moving over the bar must not scroll.
    move({306, 200});
    EXPECT_TRUE(take().empty());
}

// A click above the thumb puts the thumb's start under the mouse, a click below it puts its end
// there. The value is exact: 125 is not snapped to 120. No drag begins.
TEST_F(ScrollBarTest, PageClicksJumpToTheValueUnderTheMouse) {
    make();
    bar->set_value(350, false);
    down({306, 50});  // above the thumb: int(50 / 0.4)
    EXPECT_EQ(panel_y(), -125);
    EXPECT_EQ(bar->bar_rect().y, 50);
    down({306, 200});  // below it: int((200 - 20) / 0.4)
    EXPECT_EQ(panel_y(), -450);
    EXPECT_EQ(take(), (std::vector<int>{125, 450}));
    EXPECT_FALSE(bar->dragging());
}

TEST_F(ScrollBarTest, ArrowButtonsMoveOneStepOnReleaseOnly) {
    make(true);
    EXPECT_EQ(bar->first_button_rect(), (ivec4{0, 0, 12, 12}));
    EXPECT_EQ(bar->second_button_rect(), (ivec4{0, 288, 12, 12}));
    // With two buttons of 12 the track is 300 - 24 = 276 long and starts at 12. The thumb of 20
    // leaves 256 units of travel for the range of 700.
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 12, 12, 20}));  // track 276
    EXPECT_FLOAT_EQ(bar->ratio(), 256.0f / 700.0f);
    down({306, 295});
    EXPECT_EQ(panel_y(), 0);
    EXPECT_TRUE(take().empty());
    up({306, 295});
    EXPECT_EQ(panel_y(), -10);
    EXPECT_EQ(take(), (std::vector<int>{10}));
    down({306, 5});
    up({306, 5});
    EXPECT_EQ(panel_y(), 0);
    EXPECT_EQ(take(), (std::vector<int>{0}));
    // Edges count: the last row of the second button.
    up({306, 299});
    EXPECT_EQ(panel_y(), -10);
}

TEST_F(ScrollBarTest, WheelOverThePanelOrTheBarScrollsAndStopsAtTheStart) {
    make();
    bar->set_value(100, true);
    // A positive wheel amount scrolls back towards the start: 100 - 60 = 40. The next one would
    // give -20 and stops at 0.
    wheel({50, 50}, 60.0);  // one notch forward, over the panel
    EXPECT_EQ(panel_y(), -40);
    wheel({50, 50}, 60.0);
    EXPECT_EQ(panel_y(), 0);
    wheel({306, 100}, -60.9);  // over the bar, truncated
    EXPECT_EQ(panel_y(), -60);
    // Not-a-number counts as no movement, yet an event with the unchanged 60 still fires. The huge
    // amount after it must end at the range's limit of 700 rather than overflow the conversion to
    // int.
    wheel({306, 100}, std::numeric_limits<double>::quiet_NaN());
    wheel({306, 100}, -1e300);
    EXPECT_EQ(panel_y(), -700);
    // Unlike a drag, the wheel reports the value after clamping.
    EXPECT_EQ(take(), (std::vector<int>{40, 0, 60, 60, 700}));
}

TEST_F(ScrollBarTest, GrowingTheParentPullsThePanelBackWithoutAnEvent) {
    make();
    bar->set_value(700, true);
    // The range falls to 1000 - 500 = 500, so a panel left at -700 would show empty space below
    // its end.
    viewport.set_rect({0, 0, 200, 500});
    EXPECT_EQ(panel_y(), -500);
    EXPECT_EQ(bar->range(), 500);
    EXPECT_EQ(bar->value(), 500);
    viewport.set_rect({0, 0, 200, 1200});
    EXPECT_EQ(panel_y(), 0);
    EXPECT_EQ(bar->range(), 0);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 12, 300}));
    // With nothing to scroll the thumb fills the track and the ratio is 0, so a drag must not
    // divide by it.
    EXPECT_FLOAT_EQ(bar->ratio(), 0.0f);
    EXPECT_TRUE(take().empty());
    // With the content fitting, a drag moves nothing and reports the only value there is.
    down({306, 100});
    move({306, 180});
    up({306, 180});
    EXPECT_EQ(panel_y(), 0);
    EXPECT_EQ(take(), (std::vector<int>{0}));
}

TEST_F(ScrollBarTest, ContentShrinkingBelowTheScrollPullsItBackAndFires) {
    make();
    bar->set_value(700, true);
    // The content now ends at 800, which leaves a range of 800 - 300 = 500. When the panel itself
    // changes size the correction is reported, while a change of the viewport is silent.
    panel->set_rect({0, -700, 200, 800});
    EXPECT_EQ(bar->range(), 500);
    EXPECT_EQ(panel_y(), -500);
    EXPECT_EQ(take(), (std::vector<int>{500}));
}

TEST_F(ScrollBarTest, WithoutAPanelTheThumbFillsTheTrackAndOnlyEventsFire) {
    viewport.create(win->root(), {0, 0, 200, 300});
    scroll_bar b(scroll_vertical, true);
    b.create(win->root(), {300, 0, 12, 300});
    rec.watch(&b, "v", {event_type::value_changed}, true);
    EXPECT_EQ(b.bar_rect(), (ivec4{0, 12, 12, 276}));
    b.change_scroll(30);
    b.change_value(40, true);
    down({306, 100});
    move({306, 150});
    up({306, 150});
    up({306, 295});  // an arrow button without a panel does nothing
    // With no panel there is no range to clamp to: change_value passes its 40 on as given, while
    // change_scroll and the drag both report 0.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"v:37=0", "v:37=40", "v:37=0"}));
}

// A bar shorter than "scroll_min_size" used to get a thumb longer than its track, a negative
// ratio, and pulled the panel to its end.
TEST_F(ScrollBarTest, BarShorterThanTheMinimumThumbLeavesThePanelAlone) {
    // The minimum thumb of 50 is cut to the track's 30. That leaves no travel, so the ratio is 0
    // and dragging has no effect, while the range of 700 is still there for the wheel.
    make(false, 1000, 30, scroll_vertical, false);  // default minimum 50
    EXPECT_EQ(panel_y(), 0);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 12, 30}));
    EXPECT_FLOAT_EQ(bar->ratio(), 0.0f);
    EXPECT_TRUE(take().empty());
    down({306, 10});
    move({306, 25});
    up({306, 25});
    EXPECT_EQ(panel_y(), 0);
    wheel({50, 50}, -60.0);  // the wheel still scrolls
    EXPECT_EQ(panel_y(), -60);
}

TEST_F(ScrollBarTest, APanelDestroyedFirstIsForgotten) {
    make();
    bar->set_value(350, true);
    // The bar holds the panel by a plain pointer, so it has to drop it when the panel goes. The
    // resize, scroll and paint below would otherwise reach a dead widget.
    panel.reset();
    EXPECT_EQ(bar->scroll_panel(), nullptr);
    bar->set_rect({300, 0, 12, 250});
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 12, 250}));
    bar->change_scroll(10);
    paint("bar");
}

TEST_F(ScrollBarTest, HorizontalBarWorksAlongX) {
    make(false, 1000, 300, scroll_horizontal);
    EXPECT_EQ(bar->range(), 700);
    EXPECT_EQ(bar->bar_rect(), (ivec4{0, 0, 20, 12}));
    bar->set_value(350, false);
    EXPECT_EQ(panel->rect(), (ivec4{-350, 0, 1000, 200}));
    EXPECT_EQ(bar->bar_rect(), (ivec4{140, 0, 20, 12}));
    // The grab offset now comes from x: 145 - 140 = 5, and (150 - 5) / 0.4 gives 362 as in the
    // vertical drag.
    down({145, 306});
    move({150, 306});
    up({150, 306});
    EXPECT_EQ(panel->rect().x, -360);
    down({50, 306});
    EXPECT_EQ(panel->rect().x, -125);
    EXPECT_EQ(take(), (std::vector<int>{362, 125}));
}

TEST_F(ScrollBarTest, DrawsTrackThumbGripsAndArrows) {
    make(true);
    const auto& t = bar->theme();
    // The order counts as well: track, thumb, grips, then the buttons on top of the track. An 8 x
    // 4 arrow is centred in a 12 x 12 button at (12 - 8) / 2 = 2 and (12 - 4) / 2 = 4, and the two
    // arrows come from different rows of one picture.
    const std::vector<std::string> expected = {
        "rect 0 0 12 300 " + colour(t.get_style<vec4>("scroll_back_color")),
        "rect 0 12 12 20 " + colour(t.get_style<vec4>("scroll_bar_back_color")),
        "line 4.5 19.5 8.5 19.5",  // grips at the thumb's middle (22) - 3, 0, + 3
        "line 4.5 22.5 8.5 22.5",
        "line 4.5 25.5 8.5 25.5",
        "rect 0 0 12 12 " + colour(t.get_style<vec4>("scroll_button_back_color")),
        "line 0.5 0.5 12.5 0.5",
        "image 2 4 8 4 from 0 0 8 4",
        "rect 0 288 12 12 " + colour(t.get_style<vec4>("scroll_button_back_color")),
        "line 0.5 288.5 12.5 288.5",
        "image 2 292 8 4 from 0 4 8 4",
    };
    EXPECT_EQ(paint("bar"), expected);
}

}  // namespace
}  // namespace kdsdk::ui::testing
