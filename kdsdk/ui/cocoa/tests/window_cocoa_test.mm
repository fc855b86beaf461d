// The Cocoa native window on GNUstep: placement, styles, timers, modal runs, focus, resizing.

#include <thread>

#include "cocoa_fixture.h"

#include "kdsdk/ui/mouse.h"

namespace kdsdk::ui::cocoa::testing {
namespace {

using CocoaWindow = cocoa_test;

TEST(CocoaStyles, FlagsGiveTheStyleMask) {
    struct style_case {
        std::uint16_t flags;
        NSUInteger mask;
    };
    const style_case cases[] = {
        {0, NSTitledWindowMask | NSClosableWindowMask},
        {style_popup, NSClosableWindowMask},
        {style_resizable, NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask},
        {0x47, NSClosableWindowMask},  // popup, frameless, caption and topmost: no title bar
        {style_frameless | style_caption | style_minimize_box | style_maximize_box,
         NSTitledWindowMask | NSClosableWindowMask},
    };
    for (const style_case& c : cases) EXPECT_EQ(style_mask_of(c.flags), c.mask) << "flags " << c.flags;
}

TEST_F(CocoaWindow, OpensAtItsRectangleWithTheClientAtTopDownPoints) {
    auto w = make_window({120, 140, 320, 180});
    show(*w);
    EXPECT_TRUE([native(*w).ns_window() isVisible]);
    EXPECT_TRUE(w->native().is_shown());
    EXPECT_EQ(w->get_client_rect(), (ivec4{120, 140, 320, 180}));
    // AppKit's own frame, bottom-up from the first screen's lower edge.
    const NSRect frame = [native(*w).ns_window() frame];
    EXPECT_EQ(frame.origin.y + frame.size.height, first_screen_height() - 140);
    EXPECT_TRUE([native(*w).view() isFlipped]);
    EXPECT_EQ(w->root().rect(), (ivec4{0, 0, 320, 180}));

    w->set_rect({200, 210, 250, 150});
    pump(0.1);
    EXPECT_EQ(w->get_client_rect(), (ivec4{200, 210, 250, 150}));
    w->show(false);
    pump(0.1);
    EXPECT_FALSE([native(*w).ns_window() isVisible]);
    EXPECT_FALSE(w->native().is_shown());
}

TEST_F(CocoaWindow, TitledWindowHasATitleBarAndACloseButton) {
    auto titled = make_window({100, 100, 200, 100}, 0);
    auto popup = make_window({100, 300, 200, 100}, 0x47);
    EXPECT_TRUE([native(*titled).ns_window() styleMask] & NSTitledWindowMask);
    EXPECT_TRUE([native(*titled).ns_window() styleMask] & NSClosableWindowMask);
    EXPECT_FALSE([native(*popup).ns_window() styleMask] & NSTitledWindowMask);
    // The popup is raised above ordinary windows.
    EXPECT_EQ([native(*popup).ns_window() level], NSModalPanelWindowLevel);
    EXPECT_TRUE([native(*popup).ns_window() canBecomeKeyWindow]);
}

TEST_F(CocoaWindow, ResizingArrivesOnceAsTheClientSize) {
    auto w = make_window({100, 100, 300, 200});
    show(*w);
    recorder r;
    r.watch(w.get(), "win", {event_type::resized});
    w->set_rect({100, 100, 260, 170});
    pump_until([&] { return !r.log.empty(); });
    pump(0.1);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"win:13"}));
    EXPECT_EQ(w->root().rect(), (ivec4{0, 0, 260, 170}));
}

TEST_F(CocoaWindow, TimersTickOnTheRunLoopAndOneShotsOnce) {
    auto w = make_window();
    widget a, b;
    a.create(w->root(), {0, 0, 10, 10});
    b.create(w->root(), {0, 0, 10, 10});
    recorder r;
    r.watch(&a, "a", {event_type::timer}, true);
    r.watch(&b, "b", {event_type::timer}, true);
    a.add_timer(5, 30, false);
    b.add_timer(6, 30, true);
    EXPECT_TRUE(pump_until([&] { return r.count("a:15=5") >= 3; }));
    pump(0.1);
    EXPECT_EQ(r.count("b:15=6"), 1u);
    a.remove_timer(5);
    r.take();
    pump(0.15);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(w->native().timer_count(), 0u);
}

TEST_F(CocoaWindow, ModalRunEndsWithTheResultOfItsHandler) {
    auto w = make_window();
    widget ticker;
    ticker.create(w->root(), {0, 0, 10, 10});
    int ticks = 0;
    event_manager::instance()->add_event(&ticker, &ticker, event_type::timer, [&](const event_info&) {
        if (++ticks == 2) w->end_modal(7);
    });
    ticker.add_timer(1, 20, false);
    recorder r;
    r.watch(w.get(), "win", {event_type::shown, event_type::hidden});
    EXPECT_EQ(w->show_modal(), 7);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(w->native().is_modal());
    EXPECT_EQ(native(*w).modal_session(), nullptr);
    EXPECT_FALSE([native(*w).ns_window() isVisible]);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"win:35", "win:36", "win:36"}));
}

// A question over a modal window: a click on the outer window starts the inner run from inside
// the outer run's event dispatch, a click on the inner window ends the inner run from inside
// its own, and a last click ends the outer one. The clicks come from a thread of their own,
// since the test's thread is inside the runs.
TEST_F(CocoaWindow, RunsStartedAndEndedByClicksNestInsideEachOther) {
    std::vector<std::string> errors;
    set_error_handler([&](const std::exception* e) { errors.push_back(e ? e->what() : "?"); });
    auto outer = make_window({100, 100, 300, 200});
    auto inner = make_window({500, 100, 120, 80});
    widget outer_area, inner_area;
    outer_area.create(outer->root(), {0, 0, 300, 200});
    inner_area.create(inner->root(), {0, 0, 120, 80});
    int inner_result = -1, outer_clicks = 0;
    event_manager& ev = *event_manager::instance();
    ev.add_event(&outer_area, &outer_area, event_type::mouse_up, [&](const event_info&) {
        if (++outer_clicks == 1)
            inner_result = inner->show_modal();
        else
            outer->end_modal(9);
    });
    ev.add_event(&inner_area, &inner_area, event_type::mouse_up, [&](const event_info&) { inner->end_modal(5); });
    const ivec4 o = outer->get_client_rect();
    const ivec4 i = inner->get_client_rect();
    std::thread clicker([&] {
        x_input hand;
        auto click_at = [&](int x, int y) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            hand.move_to(x, y);
            hand.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            hand.button(1, true);
            hand.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            hand.button(1, false);
            hand.sync();
        };
        click_at(o.x + 150, o.y + 100);
        click_at(i.x + 60, i.y + 40);
        click_at(o.x + 150, o.y + 100);
    });
    const int outer_result = outer->show_modal();
    clicker.join();
    set_error_handler(nullptr);
    EXPECT_EQ(outer_result, 9);
    EXPECT_EQ(inner_result, 5);
    EXPECT_EQ(outer_clicks, 2);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(native(*inner).modal_session(), nullptr);
    EXPECT_EQ(native(*outer).modal_session(), nullptr);
}

TEST_F(CocoaWindow, ClosingAModalWindowEndsTheRun) {
    auto w = make_window({100, 100, 200, 120}, 0);
    widget ticker;
    ticker.create(w->root(), {0, 0, 10, 10});
    // The close button's action, once the run is under way.
    event_manager::instance()->add_event(&ticker, &ticker, event_type::timer,
                                         [&](const event_info&) { [native(*w).ns_window() performClose:nil]; });
    ticker.add_timer(1, 30, true);
    EXPECT_EQ(w->show_modal(), 0);
    EXPECT_FALSE(w->native().is_modal());
    EXPECT_FALSE([native(*w).ns_window() isVisible]);
}

TEST_F(CocoaWindow, FocusMovesBetweenWindowsOnce) {
    auto first = make_window({100, 100, 200, 100});
    auto second = make_window({100, 300, 200, 100});
    recorder r;
    r.watch(first.get(), "first", {event_type::focus_gained, event_type::focus_lost});
    r.watch(second.get(), "second", {event_type::focus_gained, event_type::focus_lost});
    show(*first);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"first:33"}));
    show(*second);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"first:34", "second:33"}));
}

TEST_F(CocoaWindow, DestroyingAWindowStopsItsTimersAndCallbacks) {
    auto w = make_window();
    widget a;
    a.create(w->root(), {0, 0, 10, 10});
    a.add_timer(1, 10, false);
    show(*w);
    NativeView* view = [native(*w).view() retain];
    w.reset();
    pump(0.1);
    // AppKit may still hold the view: it no longer reaches a toolkit window.
    EXPECT_EQ([view nativeWindow], nullptr);
    [view release];
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
