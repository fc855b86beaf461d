// The gallery's selection on the headless backend: clicks and arrow keys with Ctrl, Shift and
// AltGr, sent as real input; the preview and the header following every change; a tile
// scrolled into view from either side.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/mouse.h"
#include "plugin/gallery/tests/headless_gallery.h"

namespace {

namespace ui = kdsdk::ui;
using qx_gallery_test::in_window;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using quorix::GalleryPopupWindow;
using quorix::GalleryThumbnail;

// Drives real mouse and key input into a gallery of dated captures, then checks which tiles are
// selected, in what order, and what the preview and header show. A test calls captures first,
// because there are no tiles to point at until the folder has been scanned. Tiles are named by
// display index: point_on turns an index into a window position, while index_of and selected turn
// tile pointers back into indices. Modifiers set with keys.hold stay down until the next hold, so
// each test sets them before posting input and calls dispatch_all before reading the result.
class GallerySelection : public qx_gallery_test::headless_gallery {
protected:
    // Captures c0 (newest, the top tile) to c(n-1).
    void captures(int n) {
        // The times fall as i rises and the scan sorts newest first, so the number in the file
        // name equals the display index: c0 at t0 + 1000 is tile 0, c6 at t0 + 994 is tile 6.
        for (int i = 0; i < n; ++i) capture("c" + std::to_string(i) + ".png", png_bytes(16, 9), t0 + 1000 - i);
        gallery().show_gallery(&schemes[0]);
    }
    // A tile that is not in the column gives -1, and so does a null pointer, so a missing anchor
    // fails the comparison instead of crashing.
    int index_of(const GalleryThumbnail* t) {
        const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();
        const auto at = std::find(order.begin(), order.end(), t);
        return at == order.end() ? -1 : static_cast<int>(at - order.begin());
    }
    // Keeps the order of selection() and does not sort, which lets a case tell {5, 1, 3} from {1,
    // 3, 5}.
    std::vector<int> selected() {
        std::vector<int> out;
        for (const GalleryThumbnail* t : gallery().selection()) out.push_back(index_of(t));
        return out;
    }
    // The middle of a tile in the window, the column first scrolled so that the tile shows.
    kdsdk::_vec2<int> point_on(int i) {
        // The index is dereferenced unchecked, so it must name a tile that exists.
        GalleryThumbnail& t = *tile(i);
        const int v = gallery().scroll_bar.value(), d = gallery().list_panel.rect().h;
        // A tile that is only partly in view is scrolled as well, since its middle could lie
        // outside the list panel.
        if (t.rect().y < v || t.rect().y + t.rect().h > v + d) gallery().scroll_bar.set_value(t.rect().y, true);
        // Must come after the scroll: moving the bar shifts the column, and a position taken
        // earlier would point at another tile.
        const kdsdk::_vec2<int> at = in_window(t);
        return {at.x + t.rect().w / 2, at.y + t.rect().h / 2};
    }
};

// One input: a left click ('c'), a left press ('p') or release ('l') alone, a right click
// ('r'), or the Up ('u') or Down ('d') key, with the modifier keys held meanwhile.
struct input {
    char what;
    // Not read for the two keys, which act from the current tile; their rows pass 0.
    int tile;
    const char* held;
};

// Each row starts from the state after a rescan, with tile 0 alone selected and the anchor on it.
// The inputs run in sequence, and the expectations are compared once, after the last of them.
struct selection_case {
    const char* rule;
    std::vector<input> inputs;
    std::vector<int> selection;  // display indices in selection order
    // The anchor need not be selected: a Ctrl click that removes tile 2 leaves the selection {4}
    // with the anchor on 2, and a following Shift click on 5 gives 2 to 5.
    int anchor;
};

TEST_F(GallerySelection, ClicksAndKeysFollowTheModifierRules) {
    // A Shift range replaces the one before it and is listed in display order even when it runs
    // upwards: click 3, Shift+click 6 gives 3 to 6, then Shift+click 1 gives {1, 2, 3} with the
    // anchor still on 3.
    const std::vector<selection_case> cases = {
        {"Shift takes the range from the anchor in display order; the anchor stays",
         {{'c', 3, ""}, {'c', 6, "s"}},
         {3, 4, 5, 6},
         3},
        {"a second Shift range runs from the same anchor", {{'c', 3, ""}, {'c', 6, "s"}, {'c', 1, "S"}}, {1, 2, 3}, 3},
        {"Shift right after the scan runs from the newest", {{'c', 3, "s"}}, {0, 1, 2, 3}, 0},
        {"Ctrl appends in click order", {{'c', 5, ""}, {'c', 1, "c"}, {'c', 3, "C"}}, {5, 1, 3}, 3},
        {"Ctrl on a selected tile removes it and still moves the anchor",
         {{'c', 2, ""}, {'c', 4, "c"}, {'c', 2, "c"}},
         {4},
         2},
        {"Shift after that runs from the removed tile",
         {{'c', 2, ""}, {'c', 4, "c"}, {'c', 2, "c"}, {'c', 5, "s"}},
         {2, 3, 4, 5},
         2},
        {"Ctrl with Shift toggles like Ctrl", {{'c', 1, ""}, {'c', 4, "cs"}}, {1, 4}, 4},
        {"AltGr is no Ctrl: the click is plain", {{'c', 1, ""}, {'c', 2, "c"}, {'c', 4, "g"}}, {4}, 4},
        {"a plain press on a tile of a multiple selection keeps it",
         {{'c', 1, ""}, {'c', 3, "s"}, {'p', 2, ""}},
         {1, 2, 3},
         1},
        {"the release makes that tile the only one", {{'c', 1, ""}, {'c', 3, "s"}, {'p', 2, ""}, {'l', 2, ""}}, {2}, 2},
        {"a right click on a selected tile keeps the selection",
         {{'c', 1, ""}, {'c', 3, "s"}, {'r', 2, ""}},
         {1, 2, 3},
         1},
        {"a right click elsewhere selects that tile alone", {{'c', 1, ""}, {'c', 3, "s"}, {'r', 5, ""}}, {5}, 5},
        {"Shift+Down extends from the anchor", {{'c', 2, ""}, {'d', 0, "s"}, {'d', 0, "s"}}, {2, 3, 4}, 2},
        {"Shift+Up shrinks it again", {{'c', 2, ""}, {'d', 0, "s"}, {'d', 0, "s"}, {'u', 0, "s"}}, {2, 3}, 2},
        {"Ctrl+Down adds the next tile", {{'c', 2, ""}, {'d', 0, "c"}}, {2, 3}, 3},
        {"plain Up selects the tile above alone", {{'c', 2, ""}, {'d', 0, "c"}, {'u', 0, ""}}, {2}, 2},
    };
    // Seven captures cover the highest index the rows use, 6. The gallery is shown once and shared
    // by the rows, so each row has to reset the selection itself.
    captures(7);
    for (const selection_case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Lets go of the modifiers the previous row ended with before the reset.
        keys.hold("");
        gallery().refresh_images();  // the newest alone, and the anchor
        for (const input& in : c.inputs) {
            switch (in.what) {
            case 'u':
            case 'd':
                keys.hold(in.held);
                // 0x26 and 0x28 are the Windows virtual-key codes for Up and Down.
                host.post_key(gallery(), in.what == 'u' ? 0x26 : 0x28);
                break;
            default: {
                const kdsdk::_vec2<int> at = point_on(in.tile);
                keys.hold(in.held);
                // Buttons are numbered 0 for left, 1 for middle and 2 for right.
                const int button = in.what == 'r' ? 2 : 0;
                // A click posts both halves; 'p' leaves out the release and 'l' the press. That
                // separates the two steps of a plain click inside a multiple selection: the press
                // keeps {1, 2, 3}, the release reduces it to {2}.
                if (in.what != 'l') host.post_mouse_down(gallery(), at, button);
                if (in.what != 'p') host.post_mouse_up(gallery(), at, button);
            }
            }
            // Dispatched for each input while its modifiers are still held, and before the next
            // point_on reads the scroll position.
            host.dispatch_all();
        }
        EXPECT_EQ(selected(), c.selection);
        EXPECT_EQ(index_of(gallery().anchor()), c.anchor);
        // A tile is marked exactly while it is in the selection.
        for (GalleryThumbnail* t : gallery().tiles_in_order()) EXPECT_EQ(t->selected, gallery().is_selected(t));
        // The preview shows the first four in selection order; the header counts them.
        std::vector<kdsdk::file_path> shown;
        for (const GalleryThumbnail* t : gallery().selection()) {
            if (shown.size() < 4) shown.push_back(t->path());
        }
        EXPECT_EQ(gallery().preview.paths(), shown);
        const std::size_t n = c.selection.size();
        // With seven tiles the count cannot reach the "99+" form, so the bare number is enough:
        // four selected tiles give "(4)", a single one gives no suffix.
        EXPECT_EQ(gallery().export_button.suffix(), n < 2 ? "" : "(" + std::to_string(n) + ")");
        EXPECT_EQ(gallery().delete_button.suffix(), gallery().export_button.suffix());
        EXPECT_EQ(gallery().copy_button.is_visible(false), n == 1);
    }
}

TEST_F(GallerySelection, HeaderCountsTwoAndThenMoreThan99) {
    captures(150);
    // Shift stays down for both clicks below. The first range leaves the anchor on tile 0, so the
    // second one starts there too.
    keys.hold("s");
    host.post_mouse_down(gallery(), point_on(1));
    host.post_mouse_up(gallery(), point_on(1));
    host.dispatch_all();
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(gallery().export_button.suffix(), "(2)");
    EXPECT_EQ(gallery().delete_button.suffix(), "(2)");
    EXPECT_FALSE(gallery().copy_button.is_visible(false));
    EXPECT_EQ(gallery().preview.cells().size(), 2u);

    // Brings the last tile into view; the range from the anchor then covers 0 to 149, which is 150
    // tiles.
    const kdsdk::_vec2<int> last = point_on(149);
    host.post_mouse_down(gallery(), last);
    host.post_mouse_up(gallery(), last);
    host.dispatch_all();
    EXPECT_EQ(gallery().selection().size(), 150u);
    EXPECT_EQ(gallery().export_button.suffix(), "(99+)");
    EXPECT_EQ(gallery().delete_button.suffix(), "(99+)");
    // The preview stops at four cells however large the selection is, and they are the first in
    // selection order, starting with tile 0.
    EXPECT_EQ(gallery().preview.cells().size(), 4u);
    EXPECT_EQ(gallery().preview.paths().front(), tile(0)->path());

    // A plain click ends it: no count, Copy back.
    keys.hold("");
    // Tile 7 is part of the large selection, so it is the release, not the press, that leaves it
    // alone.
    host.post_mouse_down(gallery(), point_on(7));
    host.post_mouse_up(gallery(), point_on(7));
    host.dispatch_all();
    EXPECT_EQ(selected(), (std::vector<int>{7}));
    EXPECT_EQ(gallery().export_button.suffix(), "");
    EXPECT_TRUE(gallery().copy_button.is_visible(false));
}

TEST_F(GallerySelection, AMiddleClickOnATileSelectsItAndLeavesNoCapture) {
    captures(3);
    host.post_mouse_down(gallery(), point_on(2), 1);
    host.post_mouse_up(gallery(), point_on(2), 1);
    host.dispatch_all();
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    // A capture left behind would keep sending mouse moves to the tile, and the header button
    // checked below would not become hovered.
    EXPECT_EQ(ui::mouse::get_captured_widget(), nullptr);
    // The header's buttons are hovered again at once.
    host.post_mouse_move(gallery(), {20, 20});
    host.dispatch_all();
    EXPECT_TRUE(gallery().export_button.is_hover());
}

TEST_F(GallerySelection, NullTileClearsOnlyAPlainSelection) {
    captures(4);
    keys.hold("s");
    // Calls the gallery directly instead of clicking; the held Shift still counts, so the range
    // runs from the anchor on tile 0 to tile 2.
    gallery().select_thumbnail(tile(2));
    ASSERT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    // With either modifier down, a null tile leaves the selection as it was; only without one does
    // it empty the selection.
    for (const char* held : {"s", "c"}) {
        keys.hold(held);
        gallery().select_thumbnail(nullptr);
        EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2})) << held;
    }
    keys.hold("");
    gallery().select_thumbnail(nullptr);
    EXPECT_TRUE(gallery().selection().empty());
    EXPECT_TRUE(gallery().preview.cells().empty());
    EXPECT_FALSE(gallery().copy_button.is_visible(false));
}

TEST_F(GallerySelection, ATileIsScrolledIntoViewFromEitherSide) {
    captures(12);
    const int d = gallery().list_panel.rect().h;
    const int pitch = tile(1)->rect().y - tile(0)->rect().y;
    const int h = tile(0)->rect().h;
    // Guards the cases below, which need room to scroll past the view in both directions.
    ASSERT_GT(12 * pitch, d + 2 * pitch);  // the column is well taller than the view
    const int bottom_end = gallery().scroll_bar.range();
    // The bar moves no further than needed: a tile above the view ends flush with its top edge,
    // one below it flush with its bottom edge.
    enum class lands { unmoved, top_at_top, bottom_at_bottom };
    struct scroll_case {
        const char* what;
        int from;  // scroll value before
        int tile;
        lands expect;
    };
    // Tile d / pitch starts inside the view and the next one starts past it. With d 490 and pitch
    // 129, for example, tile 3 starts at 387 and is cut off, while tile 4 starts at 516.
    const int tile_below = d / pitch + 1;  // wholly below the view at the top
    for (const scroll_case& c : {
             scroll_case{"wholly in view", 0, 1, lands::unmoved},
             scroll_case{"below the view", 0, tile_below, lands::bottom_at_bottom},
             scroll_case{"the last tile", 0, 11, lands::bottom_at_bottom},
             scroll_case{"the first tile from the bottom", bottom_end, 0, lands::top_at_top},
             scroll_case{"half hidden above", pitch * 3 + h / 2, 3, lands::top_at_top},
             scroll_case{"half hidden below", 0, d / pitch, lands::bottom_at_bottom},
         }) {
        SCOPED_TRACE(c.what);
        // Selecting a tile moves the bar, so each case sets its own start; the assert confirms
        // that the bar took the value unchanged.
        gallery().scroll_bar.set_value(c.from, true);
        ASSERT_EQ(gallery().scroll_bar.value(), c.from);
        gallery().select_thumbnail(tile(c.tile));
        const GalleryThumbnail& t = *tile(c.tile);
        const int v = gallery().scroll_bar.value();
        switch (c.expect) {
        case lands::unmoved: EXPECT_EQ(v, c.from); break;
        case lands::top_at_top: EXPECT_EQ(v, t.rect().y); break;
        // With a tile at 516, 120 high, and a view of 490, the bar must stand at 516 + 120 - 490 =
        // 146.
        case lands::bottom_at_bottom: EXPECT_EQ(v, t.rect().y + t.rect().h - d); break;
        }
        // The column follows the bar: the tile stands inside the list panel.
        const int top_in_view = t.rect().y + gallery().flow()->rect().y;
        EXPECT_GE(top_in_view, 0);
        EXPECT_LE(top_in_view + t.rect().h, d);
    }
}

}  // namespace
