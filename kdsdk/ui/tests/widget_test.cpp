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
    rec.watch(&child, "child", {shown, created, parent_changed});
    rec.watch(&win->root(), "root", {child_added});
    bool in_children_at_created = true;
    event_manager::instance()->add_event(&child, &rec, created, [&](const event_info&) {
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
    for (auto [w, n] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}}) rec.watch(w, n, {enabled, disabled});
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
    rec.watch(&parent, "p", {resized, moved}, true);
    rec.watch(&child, "c", {parent_resized, parent_moved}, true);
    parent.set_rect({0, 0, 120, 20});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"p:13=" + std::to_string(0x0000001400000064ull),
                                                    "c:23=" + std::to_string(0x0000001400000064ull)}));
    EXPECT_EQ(child.rect(), (ivec4{105, 0, 10, 10}));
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
    parent.set_rect({0, 0, 300, 200});
    EXPECT_EQ(both.rect(), (ivec4{10, 0, 280, 20}));
    EXPECT_EQ(right.rect(), (ivec4{240, 0, 50, 20}));
    EXPECT_EQ(vertical.rect(), (ivec4{0, 5, 20, 180}));
    widget loose;
    EXPECT_THROW(loose.set_anchor(anchor_left, 1), kd_exception);
}

TEST_F(WidgetTest, UncreatedWidgetsOnlyStoreValues) {
    auto win = make_window();
    widget w;
    recorder rec;
    rec.watch(&w, "w", {resized, moved});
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
    EXPECT_EQ(inner.calculate_update_rect(inner.rect()), (ivec4{130, 130, 150, 150}));
    inner.update();
    EXPECT_EQ(nw.pending_updates(), (std::vector<ivec4>{{130, 130, 150, 150}}));
    nw.clear_pending_updates();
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
    parent.watch_child(&child, event_manager::instance()->add_event(&child, &parent, clicked,
                                                                      [&](const event_info&) { ++seen; }));
    recorder rec;
    rec.watch(&child, "c", {parent_changed}, true);
    rec.watch(&parent, "p", {child_removed});
    parent.remove_child(&child);
    event_manager::instance()->fire_event(&child, clicked, 0);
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
    rec.watch(w.get(), "w", {focus_lost, destroyed});
    rec.watch(&win->root(), "root", {child_removed});
    w.reset();
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"root:26", "w:18"}));
    EXPECT_EQ(win->focused_widget(), nullptr);
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_FALSE(native(*win).has_capture());
    EXPECT_EQ(win->native().timer_count(), 0u);
    EXPECT_EQ(kid.parent(), nullptr);
    host.advance_time(500);  // no tick reaches the freed widget
}

TEST_F(WidgetTest, AWidgetOutlivingItsWindowLosesTheCaptureWithIt) {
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
    rec.watch(&w, "w", {theme_changed});
    w.set_background({0, 0, 1, 1});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"w:43"}));
    EXPECT_EQ(w.theme().get_style<vec4>("default_back_color"), vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace kdsdk::ui::testing
