/*
 * These tests check how a flow panel lines its children up along one axis and sizes itself to its
 * content or its parent, and how a generic panel paints its fill and frame. The fixture holds a
 * column inside a plain holder widget. Children join the column by being created in it, and
 * update_layout or a resize of the holder then places them. Paint tests compare the logged drawing
 * calls, given in the widget's own coordinates.
 */
#include <algorithm>

#include "kdsdk/ui/widgets/flow_panel.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// A 200 x 500 holder at (10, 10) with a column as the system builds it: (column, follow
// parent, fit content, stretch across).
class FlowPanelTest : public widget_test {
protected:
    FlowPanelTest() {
        holder.create(win->root(), {10, 10, 200, 500});
        column.create(holder, {0, 5, 0, 0});
    }
    // The across size of 50 is only a request: the column stretches its children, so they end up
    // 200 wide while keeping their x of 3.
    void add(widget& child, int length, int across = 50) { child.create(column, {3, 0, across, length}); }

    widget holder;
    flow_panel column{scroll_vertical, true, true, true};
};

TEST_F(FlowPanelTest, ColumnFitsItsContentAndStretchesItsChildrenAcross) {
    EXPECT_EQ(column.rect(), (ivec4{0, 5, 200, 0}));  // width from the parent straight away
    widget a, b, c;
    add(a, 20);
    add(b, 30);
    add(c, 40);
    column.update_layout();
    EXPECT_EQ(column.rect(), (ivec4{0, 5, 200, 90}));
    EXPECT_EQ(a.rect(), (ivec4{3, 0, 200, 20}));
    EXPECT_EQ(b.rect(), (ivec4{3, 20, 200, 30}));
    EXPECT_EQ(c.rect(), (ivec4{3, 50, 200, 40}));

    b.show(false);
    // The hidden child gives up its place: c moves from 50 to 20 and the column shrinks from 90 to
    // 20 + 40 = 60.
    column.update_layout();
    EXPECT_EQ(c.rect().y, 20);
    EXPECT_EQ(column.rect().h, 60);
    EXPECT_EQ(b.rect().y, 20);  // a hidden child is not moved

    holder.set_rect({10, 10, 150, 500});  // following the parent re-lays the children out
    EXPECT_EQ(column.rect().w, 150);
    EXPECT_EQ(c.rect().w, 150);
}

TEST_F(FlowPanelTest, RowThatFollowsItsParentTakesTheFreeLength) {
    widget label;
    add(label, 20);
    flow_panel row(scroll_horizontal, true, false, true);
    row.create(column, {0, 0, 0, 30});
    widget cell;
    cell.create(row, {0, 0, 40, 5});
    // The row counts as a stretch item because it follows its parent; its requested length of 30
    // is not used.
    ASSERT_TRUE(column.has_stretch_items());
    EXPECT_TRUE(std::any_of(column.items().begin(), column.items().end(),
                            [&](const flow_panel::layout_item& i) { return i.child == &row && i.stretch; }));
    column.update_layout();
    EXPECT_EQ(column.rect().h, 20);  // no parent resize yet: the row has no room to take
    holder.set_rect({10, 10, 200, 400});
    // The column reaches from its y of 5 to the holder's bottom, 400 - 5 = 395, and the row takes
    // what the label leaves: 395 - 20 = 375.
    EXPECT_EQ(column.rect(), (ivec4{0, 5, 200, 395}));
    EXPECT_EQ(row.rect(), (ivec4{0, 20, 200, 375}));
    EXPECT_EQ(cell.rect(), (ivec4{0, 0, 40, 375}));  // the row stretches its cell across
}

// The free length would be 400 - 5 - 600 = -205. The row gets 0 instead, and the column keeps the
// full 600 of its content, going past the holder's end.
TEST_F(FlowPanelTest, StretchItemsNeverGetANegativeLength) {
    widget tall;
    add(tall, 600);
    flow_panel row(scroll_horizontal, true, false, true);
    row.create(column, {0, 0, 0, 30});
    holder.set_rect({10, 10, 200, 400});
    EXPECT_EQ(row.rect().h, 0);
    EXPECT_EQ(column.rect().h, 600);
}

TEST_F(FlowPanelTest, RemovingAChildAddedTwiceRemovesBothItems) {
    widget a, b;
    add(a, 10);
    add(b, 10);
    // This gives the items a, b, a. Removing a must drop both of its entries, since one left
    // behind would still take up 10 units and push b down.
    column.add_child(&a);
    ASSERT_EQ(column.items().size(), 3u);
    column.remove_child(&a);
    ASSERT_EQ(column.items().size(), 1u);
    EXPECT_EQ(column.items()[0].child, &b);
    column.update_layout();
    EXPECT_EQ(b.rect().y, 0);
    column.remove_child(&a);  // the widget's own list holds it twice
}

TEST_F(FlowPanelTest, PlainRowLinesChildrenUpLeftToRight) {
    // This row neither follows its parent nor stretches across, so its height stays 25 and the
    // children keep their own y and height. Only the width is computed: 10 + 20 = 30.
    flow_panel row(scroll_horizontal, false, true, false);
    row.create(win->root(), {4, 4, 0, 25});
    widget a, b;
    a.create(row, {0, 2, 10, 5});
    b.create(row, {0, 3, 20, 6});
    row.update_layout();
    EXPECT_EQ(a.rect(), (ivec4{0, 2, 10, 5}));
    EXPECT_EQ(b.rect(), (ivec4{10, 3, 20, 6}));
    EXPECT_EQ(row.rect(), (ivec4{4, 4, 30, 25}));
}

TEST_F(FlowPanelTest, FlowPanelIsTransparentUnlessRestyled) {
    column.set_name("col");
    widget a;
    add(a, 20);
    column.update_layout();
    // The fill is still drawn, over the fitted 200 x 20, but with a colour whose alpha is 0.
    EXPECT_EQ(paint("col"), (std::vector<std::string>{"rect 0 0 200 20 0 0 0 0"}));
}

using GenericPanelTest = widget_test;

TEST_F(GenericPanelTest, FillsAndFramesInsetByHalfTheBorderWidth) {
    generic_panel p;
    p.set_name("p");
    p.create(win->root(), {10, 10, 100, 50});
    p.theme().set_style("default_back_color", vec4{0.5f, 0, 0, 1});
    p.theme().set_style("default_border_color", vec4{0, 0.5f, 0, 1});
    p.theme().set_style("default_border_width", 2.0f);
    // A pen 2 wide is centred on its line, so an inset of 1 keeps it inside the panel. The frame
    // is given by its edges, not its size: right 100 - 1 = 99, bottom 50 - 1 = 49.
    EXPECT_EQ(paint("p"), (std::vector<std::string>{"rect 0 0 100 50 0.5 0 0 1", "frame 1 1 99 49 0 0.5 0 1"}));
    EXPECT_FLOAT_EQ(drawer_of(*win).pen_width, 2.0f);
}

}  // namespace
}  // namespace kdsdk::ui::testing
