/*
 * Pins down how a widget behaves through its life, from creation under a parent to removal and
 * destruction. Each test builds a small set of widgets, changes something and compares the events
 * fired, or the state left behind, with exact values. The later tests hand a widget to dispose,
 * also from inside a running event handler, where detaching and hiding happen at once but freeing
 * waits for the outermost firing to return.
 */
#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/tests/ui_fixture.h"

namespace kdsdk::ui::testing {
namespace {

using WidgetTest = ui_test;

TEST_F(WidgetTest, CreationShowsThenCreatesThenAttaches) {
    auto win = make_window();
    widget child;
    recorder rec;
    rec.watch(&child, "child", {event_type::shown, event_type::created, event_type::parent_changed});
    rec.watch(&win->root(), "root", {event_type::child_added});
    // Starts as true so that the test also fails if the created handler never runs. Inside that
    // handler the child already knows its parent, but the parent's child list does not hold it
    // yet, so code reacting to created must not look for the widget there.
    bool in_children_at_created = true;
    event_manager::instance()->add_event(&child, &rec, event_type::created, [&](const event_info&) {
        const auto& kids = win->root().children();
        in_children_at_created = std::find(kids.begin(), kids.end(), &child) != kids.end();
        EXPECT_EQ(child.parent(), &win->root());
    });
    child.create(win->root(), {10, 10, 50, 20});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"child:35", "child:17", "child:27", "root:25"}));
    EXPECT_FALSE(in_children_at_created);
    EXPECT_EQ(child.get_window(), win.get());
    EXPECT_EQ(win->widgets().back(), &child);
}

TEST_F(WidgetTest, DisablingReachesEveryDescendantButFiresOnTheWidgetOnly) {
    auto win = make_window();
    widget a, b, c;
    a.create(win->root(), {0, 0, 100, 100});
    b.create(a, {0, 0, 50, 50});
    c.create(b, {0, 0, 10, 10});
    recorder rec;
    for (auto [w, n] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}})
        rec.watch(w, n, {event_type::enabled, event_type::disabled});
    // One event comes out, a:22, although b and c are affected too: they show it through their
    // parent-enabled state. A handler on a descendant is therefore not told when an ancestor is
    // disabled.
    a.enable(false);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"a:22"}));
    EXPECT_FALSE(b.is_parent_enabled());
    EXPECT_FALSE(c.is_parent_enabled());
    EXPECT_FALSE(c.accepts_input());
    b.enable(false);
    a.enable(true);
    EXPECT_TRUE(b.is_parent_enabled());
    EXPECT_FALSE(c.is_parent_enabled());  // below a descendant that is itself disabled
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"b:22", "a:21"}));
}

TEST_F(WidgetTest, ChildrenFollowTheWidgetsOwnVisibleFlag) {
    auto win = make_window();
    widget a, b, c;
    a.create(win->root(), {0, 0, 100, 100});
    b.create(a, {0, 0, 50, 50});
    c.create(b, {0, 0, 10, 10});
    a.show(false);
    EXPECT_FALSE(b.is_visible(true));
    EXPECT_FALSE(c.is_parent_visible());
    // Showing b again under the hidden a splits the two notions of visibility. is_parent_visible
    // on c follows b's own flag and turns true, although a still hides the branch;
    // is_visible(true) on b counts its parent and stays false.
    b.show(false);
    b.show(true);  // its own parent is still hidden
    EXPECT_TRUE(c.is_parent_visible());
    EXPECT_FALSE(b.is_visible(true));
    EXPECT_TRUE(b.is_visible(false));
}

TEST_F(WidgetTest, ResizeAndMoveFireWithTheOldValuesAndReanchorChildren) {
    auto win = make_window();
    widget parent, child;
    parent.create(win->root(), {0, 0, 100, 20});
    child.create(parent, {0, 0, 10, 10});
    child.set_anchor(anchor_right, 5);
    recorder rec;
    rec.watch(&parent, "p", {event_type::resized, event_type::moved}, true);
    rec.watch(&child, "c", {event_type::parent_resized, event_type::parent_moved}, true);
    // The parameter carries the old size, width in the low 32 bits and height in the high ones:
    // 100 is 0x64 and 20 is 0x14. The parent's event comes before the child's.
    parent.set_rect({0, 0, 120, 20});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"p:13=" + std::to_string(0x0000001400000064ull),
                                                    "c:23=" + std::to_string(0x0000001400000064ull)}));
    // Right anchor with margin 5: 120 - 10 - 5 = 105, and the width stays 10.
    EXPECT_EQ(child.rect(), (ivec4{105, 0, 10, 10}));
    // Only the position differs now, so no resized event fires; the old position (0, 0) packs to
    // 0.
    parent.set_rect({7, 9, 120, 20});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"p:14=0", "c:24=0"}));
    parent.set_rect({-3, 2, 120, 20});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"p:14=" + std::to_string(pack_point({7, 9})),
                                                    "c:24=" + std::to_string(pack_point({7, 9}))}));
}

TEST_F(WidgetTest, Anchoring) {
    auto win = make_window();
    widget parent, both, right, vertical;
    parent.create(win->root(), {0, 0, 100, 100});
    both.create(parent, {0, 0, 20, 20});
    right.create(parent, {0, 0, 50, 20});
    vertical.create(parent, {0, 0, 20, 30});
    both.set_anchor(anchor_left, 10);
    both.set_anchor(anchor_right, 10);
    right.set_anchor(anchor_right, 10);
    vertical.set_anchor(anchor_top, 5);
    vertical.set_anchor(anchor_bottom, 15);
    // Anchors on opposite sides stretch a widget, a single one moves it. With the parent 300 by
    // 200, both becomes 300 - 10 - 10 = 280 wide at x 10, right keeps its 50 and lands at 300 - 50
    // - 10 = 240, and vertical becomes 200 - 5 - 15 = 180 high at y 5.
    parent.set_rect({0, 0, 300, 200});
    EXPECT_EQ(both.rect(), (ivec4{10, 0, 280, 20}));
    EXPECT_EQ(right.rect(), (ivec4{240, 0, 50, 20}));
    EXPECT_EQ(vertical.rect(), (ivec4{0, 5, 20, 180}));
    // A widget that was never created has no parent edge to be anchored to, and the call throws.
    widget loose;
    EXPECT_THROW(loose.set_anchor(anchor_left, 1), kd_exception);
}

TEST_F(WidgetTest, UncreatedWidgetsOnlyStoreValues) {
    auto win = make_window();
    widget w;
    recorder rec;
    rec.watch(&w, "w", {event_type::resized, event_type::moved});
    w.set_rect({1, 2, 3, 4});
    EXPECT_EQ(w.rect(), (ivec4{1, 2, 3, 4}));
    EXPECT_TRUE(rec.take().empty());
}

TEST_F(WidgetTest, InvalidationIsClippedSkippedForEmptyWidgetsAndWhileSuspended) {
    auto win = make_window();
    widget panel, inner, flat;
    panel.create(win->root(), {50, 50, 100, 100});
    inner.create(panel, {80, 80, 50, 50});
    flat.create(win->root(), {0, 0, 0, 10});
    auto& nw = native(*win);
    nw.clear_pending_updates();
    // The result is in window coordinates and given as edges, not as position and size. inner
    // starts at 50 + 80 = 130 and would reach 180, but panel ends at 50 + 100 = 150, so the right
    // and bottom edges are cut to 150.
    EXPECT_EQ(inner.calculate_update_rect(inner.rect()), (ivec4{130, 130, 150, 150}));
    inner.update();
    EXPECT_EQ(nw.pending_updates(), (std::vector<ivec4>{{130, 130, 150, 150}}));
    nw.clear_pending_updates();
    // flat has zero width, so neither updating nor hiding it has an area to queue.
    flat.update();
    flat.show(false);
    EXPECT_TRUE(nw.pending_updates().empty());
    win->set_suspend_updates(true);
    panel.update(true);
    panel.set_rect({0, 0, 90, 90});
    panel.enable(false);
    panel.show(false);
    EXPECT_TRUE(nw.pending_updates().empty());
}

TEST_F(WidgetTest, RemovingAChildDropsTheRegistrationsWatchingIt) {
    auto win = make_window();
    widget parent, child;
    parent.create(win->root(), {0, 0, 100, 100});
    child.create(parent, {0, 0, 10, 10});
    int seen = 0;
    // watch_child ties the registration's id to the child, so that remove_child can drop both
    // together and the later click finds no handler.
    parent.watch_child(&child, event_manager::instance()->add_event(&child, &parent, event_type::clicked,
                                                                    [&](const event_info&) { ++seen; }));
    recorder rec;
    rec.watch(&child, "c", {event_type::parent_changed}, true);
    rec.watch(&parent, "p", {event_type::child_removed});
    parent.remove_child(&child);
    event_manager::instance()->fire_event(&child, event_type::clicked, 0);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"c:27=0", "p:26"}));
    EXPECT_EQ(child.parent(), nullptr);
    parent.remove_child(&child);  // not a child any more: nothing
    EXPECT_TRUE(rec.take().empty());
}

TEST_F(WidgetTest, DestroyingDetachesAndForgetsFocusHoverCaptureAndTimers) {
    auto win = make_window();
    auto w = std::make_unique<widget>();
    widget kid;
    w->create(win->root(), {0, 0, 50, 50});
    kid.create(*w, {0, 0, 10, 10});
    w->focus();
    mouse::capture_widget(*w);
    w->add_timer(1, 100, false);
    w->add_timer(2, 50, true);
    recorder rec;
    rec.watch(w.get(), "w", {event_type::focus_lost, event_type::destroyed});
    rec.watch(&win->root(), "root", {event_type::child_removed});
    // focus_lost is watched but not expected: a widget being destroyed gives up the focus without
    // that event. The parent hears of the removal (26) before destroyed (18) fires.
    w.reset();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"root:26", "w:18"}));
    EXPECT_EQ(win->focused_widget(), nullptr);
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(native(*win).has_capture());
    EXPECT_EQ(win->native().timer_count(), 0u);
    // Children are not freed with their parent; kid lives on the stack and is merely left without
    // one.
    EXPECT_EQ(kid.parent(), nullptr);
    host.advance_time(500);  // no tick reaches the freed widget
}

TEST_F(WidgetTest, AWidgetOutlivingItsWindowLosesTheCaptureWithIt) {
    // Declared outside the block so that it is destroyed after the window, whose end must clear
    // the widget's window and parent pointers as well as the capture, or they would dangle.
    widget survivor;
    {
        auto win = make_window();
        survivor.create(win->root(), {0, 0, 50, 50});
        mouse::capture_widget(survivor);
        ASSERT_TRUE(native(*win).has_capture());
    }
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_EQ(survivor.get_window(), nullptr);
    EXPECT_EQ(survivor.parent(), nullptr);
    // Another window's mouse events find no captured widget.
    auto other = make_window();
    other->show(true);
    host.post_mouse_move(*other, {10, 10});
    host.dispatch_all();
    EXPECT_EQ(other->hovered_widget(), &other->root());
}

TEST_F(WidgetTest, SetBackgroundStoresTheStyleAndRepaints) {
    auto win = make_window();
    widget w;
    w.create(win->root(), {0, 0, 10, 10});
    recorder rec;
    rec.watch(&w, "w", {event_type::theme_changed});
    w.set_background({0, 0, 1, 1});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"w:43"}));
    EXPECT_EQ(w.theme().get_style<vec4>("default_back_color"), vec4(0, 0, 1, 1));
}

// A row that ends its own life from its mouse-up handler, as a list row that deletes itself
// does, and still touches its members afterwards (freed memory under the address sanitizer if
// it were deleted at once).
class self_removing_row : public widget {
public:
    // The reference is to the very pointer that owns this row, so the row can give itself away.
    // That pointer has to outlive the row.
    explicit self_removing_row(std::unique_ptr<self_removing_row>& slot) : slot_(slot) {
        event_manager::instance()->add_event(this, this, event_type::mouse_up,
                                             [this](const event_info&) { remove_me(); });
        event_manager::instance()->add_event(this, this, event_type::clicked,
                                             [this](const event_info&) { remove_me(); });
    }
    // Counts once before and once after dispose, so handled is 2 only when the whole handler has
    // run. The parent is read first because dispose clears it; searching its children then shows
    // that the link is gone on both sides.
    void remove_me() {
        ++handled;
        widget* parent_before = parent();
        dispose(std::move(slot_));
        detached_at_once = parent() == nullptr && parent_before &&
                           std::find(parent_before->children().begin(), parent_before->children().end(), this) ==
                               parent_before->children().end();
        hidden_at_once = !is_visible(false);
        ++handled;
    }
    int handled = 0;
    bool detached_at_once = false;
    bool hidden_at_once = false;

private:
    std::unique_ptr<self_removing_row>& slot_;
};

TEST_F(WidgetTest, AWidgetDisposedInItsOwnHandlerIsDetachedAndHiddenAtOnceAndFreedAfterTheFiring) {
    auto win = make_window();
    win->show(true);
    std::unique_ptr<self_removing_row> slot;
    slot = std::make_unique<self_removing_row>(slot);
    self_removing_row* const row = slot.get();
    row->create(win->root(), {10, 10, 100, 20});
    recorder rec;
    rec.watch(row, "row", {event_type::hidden, event_type::destroyed});
    bool alive_after_handler = false, input_dropped = false;
    // Registered after the row's own mouse_up handler and run after it in the same firing, so it
    // sees the row disposed but not freed: hidden (36) is logged and destroyed (18) is not.
    event_manager::instance()->add_event(row, &rec, event_type::mouse_up, [&](const event_info&) {
        alive_after_handler = row->handled == 2 && row->detached_at_once && row->hidden_at_once &&
                              rec.log == std::vector<std::string>{"row:36"};
        input_dropped = win->focused_widget() == nullptr && win->hovered_widget() == nullptr &&
                        mouse::get_captured_widget() == nullptr;
    });
    host.post_mouse_move(*win, {20, 20});
    host.post_mouse_down(*win, {20, 20});
    host.dispatch_all();
    ASSERT_EQ(win->focused_widget(), row);
    // Now the row has the hover from the move, the focus from the press and the capture, so the
    // check in the handler covers the loss of all three.
    mouse::capture_widget(*row);
    host.post_mouse_up(*win, {20, 20});
    host.dispatch_all();
    EXPECT_TRUE(alive_after_handler);
    EXPECT_TRUE(input_dropped);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"row:36", "row:18"}));
    // Nothing of it is left for the next input.
    host.post_mouse_down(*win, {20, 20});
    host.dispatch_all();
    EXPECT_EQ(win->focused_widget(), &win->root());
}

// Disposed in a nested firing (the row's click, raised from its list's mouse-up handler): the
// row lives until the outermost firing has returned, so the list may still use it.
TEST_F(WidgetTest, AWidgetDisposedInANestedFiringLivesUntilTheOutermostOneReturns) {
    auto win = make_window();
    widget list;
    list.create(win->root(), {0, 0, 200, 100});
    std::unique_ptr<self_removing_row> slot;
    slot = std::make_unique<self_removing_row>(slot);
    self_removing_row* const row = slot.get();
    row->create(list, {0, 0, 200, 20});
    recorder rec;
    rec.watch(row, "row", {event_type::destroyed});
    int handled_seen_by_list = 0;
    event_manager::instance()->add_event(&list, &list, event_type::mouse_up, [&](const event_info&) {
        // The inner firing returns here while mouse_up on the list is still running. Were the row
        // freed at that point, the next line would read freed memory.
        fire(row, event_type::clicked);
        handled_seen_by_list = row->handled;
        EXPECT_TRUE(row->detached_at_once && row->hidden_at_once);
        EXPECT_TRUE(rec.log.empty());
    });
    fire(&list, event_type::mouse_up);
    EXPECT_EQ(handled_seen_by_list, 2);
    EXPECT_TRUE(row != nullptr && slot == nullptr);
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"row:18"}));
    EXPECT_TRUE(list.children().empty());
}

TEST_F(WidgetTest, AWidgetDisposedOutsideAnyFiringIsFreedAtOnce) {
    auto win = make_window();
    auto w = std::make_unique<widget>();
    w->create(win->root(), {0, 0, 10, 10});
    recorder rec;
    rec.watch(w.get(), "w", {event_type::destroyed});
    // No firing is under way, so there is nothing to wait for and destroyed (18) is logged before
    // dispose returns.
    widget::dispose(std::move(w));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"w:18"}));
    EXPECT_TRUE(win->root().children().empty());
}

}  // namespace
}  // namespace kdsdk::ui::testing
