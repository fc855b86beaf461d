/*
 * Checks when a window's tooltip appears, where it is placed, how large it gets and what it draws.
 * The tooltip window is made by the first non-empty set_tooltip, and a 100 ms timer on the owning
 * window then decides when to show or hide it. The timing tests therefore queue a mouse move,
 * dispatch it and advance the host's clock, while the size and drawing tests call show directly
 * and skip the timer.
 */
#include <string>

#include "kdsdk/ui/tests/ui_fixture.h"
#include "kdsdk/ui/tooltip.h"

namespace kdsdk::ui::testing {
namespace {

class TooltipTest : public ui_test {
protected:
    void open(int dpi) {
        // Set before the window is made, so the window starts out with this scale.
        host.set_screen_dpi(dpi);
        win = make_window({100, 100, 300, 200});
        win->show(true);
        target = std::make_unique<widget>();
        // Covers x from 50 to 149 and y from 50 to 89, so the pointer at (60, 60) is inside and at
        // (5, 5) outside.
        target->create(win->root(), {50, 50, 100, 40});
    }
    // Usable only after a non-empty tooltip has been set; until then tooltip_window() is null.
    headless::headless_window& tip_native() { return native(*win->tooltip_window()); }

    std::unique_ptr<window> win;
    // Declared after win, so it is destroyed first, while its parent window still exists.
    std::unique_ptr<widget> target;
};

TEST_F(TooltipTest, TheFirstTooltipMakesATopmostPopupAndStartsTheAllOnesTimer) {
    open(96);
    target->set_tooltip("", "");  // nothing to show: nothing made
    EXPECT_EQ(win->tooltip_window(), nullptr);
    target->set_tooltip("Title", "");
    ASSERT_NE(win->tooltip_window(), nullptr);
    EXPECT_EQ(tip_native().flags(), style_popup | style_topmost);
    EXPECT_EQ(tip_native().parent(), &native(*win));
    // The timer belongs to the owning window, not to the popup.
    EXPECT_TRUE(host.timer_running(win->native(), 0xFFFFFFFFu));
    EXPECT_EQ(host.timer_interval(win->native(), 0xFFFFFFFFu), 100u);
    EXPECT_EQ(win->native().timer_count(), 0u);  // not a widget timer
}

TEST_F(TooltipTest, ShownOnTheTenthTickBesideThePointerAndHiddenAfterSixSeconds) {
    open(96);
    target->set_tooltip("Title", "Some text");
    host.post_mouse_move(*win, {60, 60});
    host.dispatch_all();
    recorder rec;
    rec.watch(win->tooltip_window(), "tip", {event_type::shown, event_type::hidden});
    // Nine ticks, one short of what is needed.
    host.advance_time(900);
    EXPECT_FALSE(tip_native().visible());
    host.advance_time(100);  // the tenth tick
    EXPECT_TRUE(tip_native().visible());
    // Showing the tooltip must not take the activation away from the window in use.
    EXPECT_FALSE(tip_native().active());
    // Screen position of the pointer (160, 160) moved by (5, 20).
    EXPECT_EQ(tip_native().device_rect().x, 165);
    EXPECT_EQ(tip_native().device_rect().y, 180);
    EXPECT_EQ(win->tooltip_window()->title(), "Title");
    // Reaches 6000 ms since the pointer arrived, and the tooltip is still up. The 200 ms after
    // that bring the ticks that hide it.
    host.advance_time(5000);
    EXPECT_TRUE(tip_native().visible());
    host.advance_time(200);
    EXPECT_FALSE(tip_native().visible());
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"tip:36"}));
    host.advance_time(3000);  // stays hidden until the pointer leaves the region
    EXPECT_FALSE(tip_native().visible());
}

TEST_F(TooltipTest, LeavingTheWidgetHidesTheTooltip) {
    open(96);
    target->set_tooltip("Title", "");
    host.post_mouse_move(*win, {60, 60});
    host.dispatch_all();
    host.advance_time(1000);
    ASSERT_TRUE(tip_native().visible());
    host.post_mouse_move(*win, {5, 5});
    host.dispatch_all();
    host.advance_time(100);
    EXPECT_FALSE(tip_native().visible());
}

TEST_F(TooltipTest, RemovedWhileShownItHidesAndASetAgainShowsOnlyTheNewText) {
    open(96);
    target->set_tooltip("", "C:/old");
    host.post_mouse_move(*win, {60, 60});
    host.dispatch_all();
    host.advance_time(1000);
    ASSERT_TRUE(tip_native().visible());
    // Hides at once, without waiting for a tick.
    win->remove_tooltip(target.get());
    EXPECT_FALSE(tip_native().visible());
    EXPECT_TRUE(win->tooltip_texts(target.get()).empty());
    host.advance_time(1000);  // nothing left to show
    EXPECT_FALSE(tip_native().visible());
    target->set_tooltip("", "C:/new");
    EXPECT_EQ(win->tooltip_texts(target.get()), (std::vector<std::string>{"C:/new"}));
    // The pointer has not moved since the removal, so the new text appears without another mouse
    // move.
    host.advance_time(1000);
    EXPECT_TRUE(tip_native().visible());
    EXPECT_EQ(win->tooltip_window()->text(), "C:/new");
}

TEST_F(TooltipTest, SizeFollowsTheContent) {
    open(96);
    target->set_tooltip("Hello", "");
    tooltip& tip = *win->tooltip_window();
    // Title only: no gap; default metrics give 28 x 14 for "Hello" at 11.
    tip.show({0, 0}, "Hello", "");
    EXPECT_EQ(tip.content_size(), (_vec2<int>{28, 14}));
    // The client area adds 8 units left and right and 4 above and below: 28 + 16 = 44 and 14 + 8 =
    // 22.
    EXPECT_EQ(tip_native().get_client_rect(), (ivec4{0, 0, 44, 22}));
    // Title and text 120 and 200 wide (a 2-point font advances one unit per character).
    target->theme().set_style("tooltip_title_font_size", 2.0f);
    target->theme().set_style("tooltip_font_size", 2.0f);
    tip.show({0, 0}, std::string(119, 'T'), std::string(199, 't'));
    // Text width is one unit more than its advances: 199 characters give 200, and the wider line
    // decides, so 200 + 16 = 216.
    EXPECT_EQ(tip_native().get_client_rect().w, 216);
    EXPECT_EQ(tip.content_size().y, 3 + 3 + 2);
}

TEST_F(TooltipTest, At144DpiA100By40ContentHasA174By72PixelClientArea) {
    open(144);
    target->set_tooltip("T", "x");
    target->theme().set_style("tooltip_title_font_size", 28.0f);  // 36 high
    target->theme().set_style("tooltip_font_size", 1.0f);         // 2 high, half a unit per char
    tooltip& tip = *win->tooltip_window();
    tip.show({10, 20}, "T", std::string(198, 'x'));
    EXPECT_EQ(tip.content_size(), (_vec2<int>{100, 40}));
    // Content 100 by 40 becomes 116 by 48 with padding, and 144 dpi scales it by 1.5 to 174 by 72.
    // The position scales too, from (10, 20) to (15, 30).
    EXPECT_EQ(tip_native().device_rect(), (ivec4{15, 30, 174, 72}));
}

TEST_F(TooltipTest, DrawsBackgroundTwoFramesAndBothTexts) {
    open(96);
    target->set_tooltip("Title", "Text");
    tooltip& tip = *win->tooltip_window();
    tip.show({0, 0}, "Title", "Text");
    auto& d = drawer_of(tip);
    // Drops whatever was logged before, so the indexes below count from this draw.
    d.log.clear();
    tip.draw();
    const int w = tip.root().rect().w, h = tip.root().rect().h;
    ASSERT_GE(d.log.size(), 5u);
    EXPECT_EQ(d.log[0], "rect 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 0.106 0.106 0.11 1");
    // rfind with position 0 tests for a prefix. The half-unit offsets put the lines on pixel
    // centres: at a width of 44 the third number is 43.5.
    EXPECT_EQ(d.log[1].rfind("frame 0.5 0.5 " + std::to_string(w - 1) + ".5", 0), 0u) << d.log[1];
    EXPECT_EQ(d.log[2].rfind("frame 1.5 1.5 ", 0), 0u) << d.log[2];
    EXPECT_EQ(d.log[3], "text 8 4 " + std::to_string(w - 16) + " 14 Title");
    // The text starts below the title: 4 of padding, 14 of title and 2 of gap make 20.
    EXPECT_EQ(d.log[4], "text 8 20 " + std::to_string(w - 16) + " 14 Text");
}

// The widget that supplied the tooltip's theme may go away while other tooltips remain.
TEST_F(TooltipTest, TheThemeWidgetMayDieFirst) {
    open(96);
    widget other;
    other.create(win->root(), {200, 0, 50, 50});
    target->set_tooltip("First", "");
    other.set_tooltip("Second", "");
    // Destroys the widget whose tooltip was set first. The pointer then enters the other widget,
    // and showing its tooltip must not reach for the dead one's theme.
    target.reset();
    host.post_mouse_move(*win, {210, 10});
    host.dispatch_all();
    host.advance_time(1000);
    EXPECT_TRUE(tip_native().visible());
    EXPECT_EQ(win->tooltip_window()->title(), "Second");
}

}  // namespace
}  // namespace kdsdk::ui::testing
