/*
 * Checks how a window routes input to its widgets and itself, how Tab moves the focus, and how
 * resizing, drawing, timers, modal loops and closing work. Input queued on the headless platform
 * with the post_ calls is delivered once dispatch_all or a modal loop runs the queue. The
 * recorder's log then shows both the order of the receivers and who was left out.
 */
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/tests/ui_fixture.h"

namespace kdsdk::ui::testing {
namespace {

class WindowTest : public ui_test {
protected:
    WindowTest() {
        win = make_window({100, 100, 300, 200});
        win->show(true);
        host.dispatch_all();
    }
    void stop(widget& w) { w.set_tab_stop(true); }

    std::unique_ptr<window> win;
    recorder rec;
};

TEST_F(WindowTest, CreationMakesAHiddenWindowWithAFocusedRoot) {
    window w;
    recorder r;
    r.watch(&w, "w", {event_type::created});
    w.create("title", {10, 20, 200, 100}, style_popup | style_topmost);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"w:17"}));
    EXPECT_EQ(w.root().name(), "BaseWidget");
    // The position goes to the native window only, and the root fills the window from (0, 0). The
    // root has the focus even before the window is shown.
    EXPECT_EQ(w.root().rect(), (ivec4{0, 0, 200, 100}));
    EXPECT_EQ(w.focused_widget(), &w.root());
    EXPECT_FALSE(native(w).visible());
    EXPECT_EQ(native(w).title(), "title");
    EXPECT_EQ(native(w).flags(), 0x42);
    EXPECT_EQ(native(w).device_rect(), (ivec4{10, 20, 200, 100}));
}

TEST_F(WindowTest, APressOnADisabledWidgetGivesItNothingButTheWindowStillHearsIt) {
    widget a;
    a.create(win->root(), {10, 10, 50, 50});
    a.enable(false);
    rec.watch(&a, "a", {event_type::mouse_down, event_type::focus_gained});
    rec.watch(win.get(), "win", {event_type::mouse_down});
    host.post_mouse_down(*win, {20, 20});
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"win:2"}));
    EXPECT_EQ(win->focused_widget(), &win->root());
}

TEST_F(WindowTest, DoubleClickWithAHandlerDropsTheReleaseThatFollows) {
    widget a, b;
    a.create(win->root(), {0, 0, 50, 50});
    b.create(win->root(), {100, 0, 50, 50});
    rec.watch(&a, "a", {event_type::mouse_down, event_type::mouse_up, event_type::mouse_double_click});
    rec.watch(&b, "b", {event_type::mouse_down, event_type::mouse_up});
    rec.watch(win.get(), "win", {event_type::mouse_up});
    // Both widgets get press, release, double click, release. a listens for mouse_double_click
    // (3), and the release after it reaches neither a nor the window; b does not, so its double
    // click arrives as a second press (2) and the release is delivered as usual.
    for (auto [w, at] : {std::pair{&a, _vec2<int>{10, 10}}, {&b, _vec2<int>{110, 10}}}) {
        host.post_mouse_down(*win, at);
        host.post_mouse_up(*win, at);
        host.post_double_click(*win, at);
        host.post_mouse_up(*win, at);
    }
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:2", "a:1", "win:1", "a:3",
                                                    // without a handler for 3: a second 2
                                                    "b:2", "b:1", "win:1", "b:2", "b:1", "win:1"}));
}

TEST_F(WindowTest, WheelBubblesToTheFirstListenerAndNeverReachesTheWindow) {
    widget panel, button;
    panel.create(win->root(), {0, 0, 200, 200});
    button.create(panel, {10, 10, 50, 20});
    double got = 0;
    // The pointer at (20, 15) is over button, which has no wheel handler, so the event climbs to
    // panel. The signed delta travels as a packed double and must be read with unpack_double.
    event_manager::instance()->add_event(&panel, &rec, event_type::mouse_wheel,
                                         [&](const event_info& e) { got = unpack_double(e.parameter); });
    rec.watch(win.get(), "win", {event_type::mouse_wheel});
    host.post_wheel(*win, {20, 15}, -60.0);
    host.dispatch_all();
    EXPECT_EQ(got, -60.0);
    EXPECT_TRUE(rec.take().empty());
}

TEST_F(WindowTest, HoverEnterLeaveAndMove) {
    widget a, b;
    a.create(win->root(), {0, 0, 50, 50});
    b.create(win->root(), {100, 0, 50, 50});
    rec.watch(&a, "a", {event_type::mouse_enter, event_type::mouse_leave, event_type::mouse_move});
    rec.watch(&b, "b", {event_type::mouse_enter, event_type::mouse_leave, event_type::mouse_move});
    // The first move onto a widget gives only enter (5), the next one gives move (7). After the
    // window's leave b gets 6, yet the return to b gives 7 and not another 5, so enter and leave
    // do not always pair up.
    host.post_mouse_move(*win, {10, 10});
    host.post_mouse_move(*win, {11, 10});
    host.post_mouse_move(*win, {110, 10});
    host.post_event(*win, event_type::mouse_leave);  // the pointer leaves the window...
    host.post_mouse_move(*win, {111, 10});           // ...and comes back onto the same widget
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:5", "a:7", "a:6", "b:5", "b:6", "b:7"}));
}

TEST_F(WindowTest, TheCapturedWidgetTakesMovesAndReleasesAlone) {
    widget a, b;
    a.create(win->root(), {0, 0, 50, 50});
    b.create(win->root(), {100, 0, 50, 50});
    mouse::capture_widget(a);
    EXPECT_TRUE(native(*win).has_capture());
    rec.watch(&a, "a", {event_type::mouse_move, event_type::mouse_up});
    rec.watch(&b, "b", {event_type::mouse_enter, event_type::mouse_up});
    rec.watch(win.get(), "win", {event_type::mouse_move, event_type::mouse_up});
    // (110, 10) lies over b, but the capture sends both events to a. b gets no enter, and the
    // window, which otherwise hears releases too, gets nothing.
    host.post_mouse_move(*win, {110, 10});
    host.post_mouse_up(*win, {110, 10});
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:7", "a:1"}));
    mouse::release_widget(a);
    EXPECT_FALSE(native(*win).has_capture());
}

TEST_F(WindowTest, ReleasingAWidgetThatHoldsNoCaptureChangesNothing) {
    widget a, b;
    a.create(win->root(), {0, 0, 50, 50});
    b.create(win->root(), {100, 0, 50, 50});
    mouse::release_widget(b);  // nothing captured: no abort, nothing released
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    mouse::capture_widget(a);
    mouse::release_widget(b);
    EXPECT_EQ(mouse::get_captured_widget(), &a);
    EXPECT_TRUE(native(*win).has_capture());
    mouse::release_widget(a);
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(native(*win).has_capture());
}

TEST_F(WindowTest, KeysAndCharactersGoToTheFocusedWidgetThenTheWindow) {
    widget a;
    a.create(win->root(), {0, 0, 50, 50});
    a.focus();
    rec.watch(&a, "a", {event_type::key_down, event_type::key_down_raw, event_type::key_up, event_type::char_input},
              true);
    rec.watch(win.get(), "win", {event_type::key_down, event_type::char_input}, true);
    host.post_key(*win, 0x41);
    host.post_char(*win, u'x');
    host.dispatch_all();
    // One posted key yields key_down (8), key_down_raw (9) and key_up (10). The window's key_down
    // comes right after the widget's, before the raw event, whose parameter has bit 32 set above
    // the key code 65.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:8=65", "win:8=65", "a:9=" + std::to_string((1ull << 32) | 65),
                                                    "a:10=65", "a:11=120", "win:11=120"}));
    a.enable(false);
    host.post_char(*win, u'y');
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"win:11=121"}));
}

TEST_F(WindowTest, TabVisitsEligibleStopsInCreationOrderAndWraps) {
    widget a, plain, b, hidden_one, disabled_one, c;
    // All share one rectangle, so the order of the stops can come only from creation, not from
    // position.
    for (widget* w : {&a, &plain, &b, &hidden_one, &disabled_one, &c}) w->create(win->root(), {0, 0, 10, 10});
    for (widget* w : {&a, &b, &hidden_one, &disabled_one, &c}) stop(*w);
    hidden_one.show(false);
    disabled_one.enable(false);
    rec.watch(&a, "a", {event_type::focus_gained, event_type::focus_lost}, true);
    rec.watch(&b, "b", {event_type::focus_gained}, true);
    std::vector<widget*> seen;
    auto tab = [&] {
        host.post_char(*win, u'\t');
        host.dispatch_all();
        seen.push_back(win->focused_widget());
    };
    tab();  // from the root
    tab();
    tab();
    tab();  // wraps
    EXPECT_EQ(seen, (std::vector<widget*>{&a, &b, &c, &a}));
    // Focus events caused by Tab carry 1 here. c is not watched, so its turn leaves no entry, and
    // the last a:33 is the wrap from c.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:33=1", "a:34=1", "b:33=1", "a:33=1"}));
    shift_down = true;
    seen.clear();
    tab();  // Shift+Tab from the first goes to the last
    tab();
    EXPECT_EQ(seen, (std::vector<widget*>{&c, &b}));
}

TEST_F(WindowTest, ShiftTabLeavesACompositeInsteadOfLandingOnItsBox) {
    widget first, box, inner;
    first.create(win->root(), {0, 0, 10, 10});
    box.create(win->root(), {0, 20, 100, 20});
    inner.create(box, {2, 2, 96, 16});
    // inner is not a stop itself. Going back from it must skip box, which contains it; landing
    // there would keep the focus inside the same control.
    stop(first);
    stop(box);
    inner.focus();  // the inner field has the focus, its box is the stop before it
    shift_down = true;
    host.post_char(*win, u'\t');
    host.dispatch_all();
    EXPECT_EQ(win->focused_widget(), &first);
}

TEST_F(WindowTest, WithoutEligibleStopsTheFocusStaysAndTabCanBeTurnedOff) {
    widget a;
    a.create(win->root(), {0, 0, 10, 10});
    a.focus();
    host.post_char(*win, u'\t');
    host.dispatch_all();
    EXPECT_EQ(win->focused_widget(), &a);
    // With Tab navigation off, the tab character reaches the focused widget like other text, as
    // code 9.
    win->set_tab_navigation(false);
    rec.watch(&a, "a", {event_type::char_input}, true);
    host.post_char(*win, u'\t');
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:11=9"}));
}

TEST_F(WindowTest, ResizingSetsTheRootFirstThenTellsTheWindow) {
    widget child;
    child.create(win->root(), {0, 0, 10, 10});
    child.set_anchor(anchor_right, 10);
    rec.watch(&win->root(), "root", {event_type::resized}, true);
    rec.watch(&child, "child", {event_type::parent_resized}, true);
    rec.watch(win.get(), "win", {event_type::resized}, true);
    // The root and its anchored child are already in place when the window's own resized fires, so
    // a handler there can read final rectangles. Root and child report the old size, the window
    // reports 0. The child ends at 400 - 10 - 10 = 380.
    win->set_rect({100, 100, 400, 250});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"root:13=" + std::to_string(pack_point({300, 200})),
                                                    "child:23=" + std::to_string(pack_point({300, 200})), "win:13=0"}));
    EXPECT_EQ(win->root().rect(), (ivec4{0, 0, 400, 250}));
    EXPECT_EQ(child.rect().x, 380);
}

TEST_F(WindowTest, HitTestingPrefersLaterChildrenAndSkipsHiddenOnes) {
    widget under, over, hidden_one;
    under.create(win->root(), {0, 0, 100, 100});
    over.create(win->root(), {50, 50, 100, 100});
    hidden_one.create(win->root(), {0, 0, 300, 200});
    hidden_one.show(false);
    // over was created after under and wins where they overlap. hidden_one covers the whole root
    // and came last, so it would win inside the root if hidden widgets counted. The right edge is
    // exclusive: 299 is inside a width of 300, 300 is outside.
    EXPECT_EQ(win->get_widget_at_pos({60, 60}), &over);
    EXPECT_EQ(win->get_widget_at_pos({10, 10}), &under);
    EXPECT_EQ(win->get_widget_at_pos({299, 199}), &win->root());
    EXPECT_EQ(win->get_widget_at_pos({300, 10}), nullptr);
}

TEST_F(WindowTest, DrawPassOrderShadowsAndCulling) {
    widget a, b, hidden_one, far_one;
    a.create(win->root(), {10, 10, 100, 100});
    b.create(a, {5, 5, 20, 20});
    b.shadow = true;
    hidden_one.create(win->root(), {0, 0, 10, 10});
    hidden_one.show(false);
    far_one.create(win->root(), {200, 150, 10, 10});
    a.set_name("a");
    b.set_name("b");
    far_one.set_name("far");
    auto& d = drawer_of(*win);
    d.log.clear();
    // Children are drawn between their parent's start and end. start reports window coordinates,
    // 10 + 5 = 15 for b, while the shadow comes before b with its position in the parent, 5 5.
    // far_one at (200, 150) lies outside the 120 by 120 area and is skipped.
    win->process_draw(&win->root(), {0, 0, 120, 120});
    EXPECT_EQ(d.log, (std::vector<std::string>{"begin_paint 0 0 120 120", "start BaseWidget 0 0", "start a 10 10",
                                               "shadow 5 5 20 20 0 0 20", "start b 15 15", "end b", "end a",
                                               "end BaseWidget", "end_paint"}));
}

TEST_F(WindowTest, AModalRunEndsWithItsResultAndFreesItsOwner) {
    window dialog;
    dialog.create(*win, "dialog", {0, 0, 100, 50}, 0);
    rec.watch(&dialog, "d", {event_type::shown, event_type::hidden});
    // Posted before show_modal because that call does not return until the run ends; the task runs
    // inside the modal loop, while the owner is disabled.
    host.post_task([&] {
        EXPECT_FALSE(native(*win).system_enabled());
        dialog.end_modal(1);
    });
    host.post_key(*win, 0x41);  // queued behind the ending: must not be lost
    rec.watch(win.get(), "win", {event_type::key_down});
    EXPECT_EQ(dialog.show_modal(true), 1);
    // hidden (36) is logged twice in this run, so its handlers must bear a repeat. win:8 is
    // missing because the key is still queued when the loop stops.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"d:35", "d:36", "d:36"}));
    EXPECT_TRUE(native(*win).system_enabled());
    EXPECT_EQ(host.focused_window, &native(*win));
    EXPECT_FALSE(native(dialog).visible());
    host.dispatch_all();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"win:8"}));
}

TEST_F(WindowTest, ClosingAModalWindowEndsTheLoopWithTheStoredResult) {
    window dialog;
    dialog.create(*win, "dialog", {0, 0, 100, 50}, 0);
    rec.watch(&dialog, "d", {event_type::hidden});
    // Queued before the loop starts and handled by it. Nothing has called end_modal, so the result
    // is 0.
    host.post_close(dialog);
    EXPECT_EQ(dialog.show_modal(true), 0);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"d:36"}));
    EXPECT_TRUE(native(*win).system_enabled());
}

TEST_F(WindowTest, TheQuitMessageEndsAModalLoopAndStaysPosted) {
    window dialog;
    dialog.create(*win, "dialog", {0, 0, 100, 50}, 0);
    // The loop does not consume the quit message, so loops around it can end as well. The dialog
    // still leaves its modal state and the owner is enabled again.
    host.post_quit();
    EXPECT_EQ(dialog.show_modal(true), 0);
    EXPECT_TRUE(host.quit_posted());
    EXPECT_FALSE(dialog.native().is_modal());
    EXPECT_TRUE(native(*win).system_enabled());
    // A second, nested loop would end on it too.
    EXPECT_EQ(dialog.show_modal(true), 0);
}

TEST_F(WindowTest, ACloseHandlerVetoesClosing) {
    window other;
    other.create(*win, "other", {0, 0, 100, 50}, 0);
    other.show(true);
    int asked = 0;
    // The presence of a handler list decides, not what the handler does: while other has one,
    // closing is refused even after its sole handler is removed by id. remove_events drops the
    // list, and the next close then hides the window.
    const auto id =
        event_manager::instance()->add_event(&other, &rec, event_type::close, [&](const event_info&) { ++asked; });
    host.post_close(other);
    host.dispatch_all();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(native(other).visible());
    event_manager::instance()->remove_event(id);  // the list stays: still a veto
    host.post_close(other);
    host.dispatch_all();
    EXPECT_TRUE(native(other).visible());
    event_manager::instance()->remove_events(&other);
    host.post_close(other);
    host.dispatch_all();
    EXPECT_FALSE(native(other).visible());
}

TEST_F(WindowTest, TimersRepeatOrFireOnceAndARunningOneIsNotRestarted) {
    widget w;
    w.create(win->root(), {0, 0, 10, 10});
    rec.watch(&w, "w", {event_type::timer}, true);
    w.add_timer(1, 100, false);
    w.add_timer(2, 150, true);
    host.advance_time(50);
    w.add_timer(1, 30, false);  // already running: phase and interval stay
    // Time runs to 400 in total. Timer 1 ticks at 100, 200, 300 and 400, timer 2 once at 150,
    // which gives 1, 2, 1, 1, 1; taking the new interval of 30 would add ticks.
    host.advance_time(350);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"w:15=1", "w:15=2", "w:15=1", "w:15=1", "w:15=1"}));
    w.remove_timer(1);
    host.advance_time(500);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(win->native().timer_count(), 0u);
}

TEST_F(WindowTest, FilesAndCompositionsGoToTheirWidgetsOnly) {
    widget a, b;
    a.create(win->root(), {0, 0, 50, 50});
    b.create(win->root(), {100, 0, 50, 50});
    b.focus();
    rec.watch(&a, "a", {event_type::files_dropped, event_type::ime_composition}, true);
    rec.watch(&b, "b", {event_type::files_dropped, event_type::ime_composition}, true);
    rec.watch(win.get(), "win", {event_type::files_dropped, event_type::ime_composition});
    // The files go to a because the cursor is over it, although b has the focus; the composition
    // goes to b because of that focus. Its start, update and finish arrive as parameters 0, 1 and
    // 2.
    host.place_cursor(*win, {10, 10});
    win->process_event(event_type::files_dropped, 1234);
    auto& ime = static_cast<headless::headless_ime&>(win->input_method()->native());
    ime.start_composition();
    ime.update_composition(u"ka", 2);
    ime.finish_composition(u"\u304B");
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:41=1234", "b:42=0", "b:42=1", "b:42=2"}));
    EXPECT_EQ(ime.composition(), u"\u304B");
}

TEST_F(WindowTest, MousePositionIsRelativeToTheWidgetInLogicalUnits) {
    widget a, b;
    a.create(win->root(), {10, 20, 100, 100});
    b.create(a, {5, 5, 50, 50});
    host.place_cursor(*win, {40, 50});
    // b starts at (10 + 5, 20 + 5) = (15, 25) in the window, so the cursor at (40, 50) is at (25,
    // 25) in it. Without a widget the result is in screen coordinates, the window's (100, 100)
    // plus (40, 50).
    EXPECT_EQ(mouse::get_position(&b), (_vec2<int>{25, 25}));
    EXPECT_EQ(mouse::get_position(&win->root()), (_vec2<int>{40, 50}));
    EXPECT_EQ(mouse::get_position(nullptr), (_vec2<int>{140, 150}));
}

}  // namespace
}  // namespace kdsdk::ui::testing
