// The gallery's preview on the headless backend: the cells for one to five selected images in
// both arrangements and after a resize, their captions, the 100 % / fit button, Z, the zoom
// characters around the mouse, panning, and the scheme reaching the cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/tooltip.h"
#include "plugin/gallery/tests/headless_gallery.h"

namespace {

namespace ui = kdsdk::ui;
using qx_gallery_test::in_window;
using qx_gallery_test::png_bytes;
using qx_gallery_test::t0;
using quorix::GalleryPopupWindow;
using quorix::GalleryPreview;
using quorix::GalleryThumbnail;

// The helpers act as a user would: they post events to the gallery's window and run the queue
// before they return, so a test can check the preview straight afterwards.
class GalleryPreviewTest : public qx_gallery_test::headless_gallery {
protected:
    GalleryPreview& preview() { return gallery().preview; }
    ui::image_panel& cell(std::size_t i) { return *preview().cells().at(i); }
    // The first n tiles, by a Shift selection from the newest.
    void select_first(int n) {
        // n counts from 1 and must not exceed the number of tiles, or at() throws. Shift is
        // released again at the end, because a held key would change the meaning of later keys and
        // clicks.
        keys.hold("s");
        gallery().select_thumbnail(gallery().tiles_in_order().at(static_cast<std::size_t>(n - 1)));
        keys.hold("");
    }
    kdsdk::_vec2<int> centre_of(const ui::widget& w) {
        const kdsdk::_vec2<int> at = in_window(w);
        return {at.x + w.rect().w / 2, at.y + w.rect().h / 2};
    }
    void click(const ui::widget& w) {
        host.post_mouse_down(gallery(), centre_of(w));
        host.post_mouse_up(gallery(), centre_of(w));
        host.dispatch_all();
    }
    void key(int vk) {
        host.post_key(gallery(), vk);
        host.dispatch_all();
    }
    const std::uint8_t* button_image(std::size_t i) {
        // Returns the address of the image data, not its contents. Comparing it with a scheme's
        // pointer tells which of the scheme's two button images is in use.
        return preview().cell_buttons().at(i)->theme().get_style<ui::image_stream>("button_back_image").data;
    }
    // Two captures larger than any cell, the larger one newest, both selected.
    void two_large() {
        capture("wide.png", png_bytes(960, 540, 220, 30, 30), t0 + 2);
        capture("narrow.png", png_bytes(800, 450, 30, 30, 220), t0 + 1);
        gallery().show_gallery(&schemes[0]);
        select_first(2);
        // A failed ASSERT leaves only this helper, and the calling test runs on; cell() then still
        // guards its index through at(). The same holds for expect_grid.
        ASSERT_EQ(preview().cells().size(), 2u);
    }
};

// Where each cell stands in the grid, in cell order.
struct grid_case {
    int selected;
    // 0 fills a column downwards before the next one starts, 1 fills a row across first. Two
    // images therefore stand one above the other in 0 and side by side in 1.
    int arrangement;
    std::uint32_t columns, rows;
    std::vector<std::pair<int, int>> places;  // (column, row)
};

void expect_grid(GalleryPreview& p, const grid_case& c) {
    ASSERT_EQ(p.cells().size(), c.places.size());
    EXPECT_EQ(p.columns(), c.columns);
    EXPECT_EQ(p.rows(), c.rows);
    const int W = p.rect().w, H = p.rect().h;
    const int cols = static_cast<int>(c.columns), rows = static_cast<int>(c.rows);
    const int cw = p.cell_size().x, ch = p.cell_size().y;
    // The cells and their 2-unit gaps fill the preview up to the division's remainder.
    EXPECT_LE(cols * cw + 2 * (cols - 1), W);
    // The unused strip must be narrower than one unit per column. With W = 401 and two columns, cw
    // is (401 - 2) / 2 = 199, and the cells with their gap take 400, which is within 401 and above
    // 399.
    EXPECT_GT(cols * cw + 2 * (cols - 1), W - cols);
    EXPECT_LE(rows * ch + 2 * (rows - 1), H);
    EXPECT_GT(rows * ch + 2 * (rows - 1), H - rows);
    for (std::size_t i = 0; i < c.places.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [col, row] = c.places[i];
        EXPECT_EQ(p.cells()[i]->rect(), (kdsdk::ivec4{col * (cw + 2), row * (ch + 2), cw, ch}));
        // Button and caption are children of the cell, so their positions count from its corner.
        // The button ends 6 units before the right edge, and the caption ends at cw - 30, 4 units
        // before the button.
        EXPECT_EQ(p.cell_buttons()[i]->rect(), (kdsdk::ivec4{cw - 26, 6, 20, 20}));
        EXPECT_EQ(p.captions()[i]->rect(), (kdsdk::ivec4{10, 10, cw - 40, 20}));
        EXPECT_EQ(p.cell_buttons()[i]->parent(), p.cells()[i].get());
        EXPECT_EQ(p.captions()[i]->parent(), p.cells()[i].get());
    }
}

TEST_F(GalleryPreviewTest, OneToFiveSelectedGiveOneToFourCellsInEitherArrangement) {
    // Each image is one unit wider than the one before, so a cell's image size shows which file it
    // holds. The falling times make c0 the newest and therefore the first tile.
    for (int i = 0; i < 5; ++i) capture("c" + std::to_string(i) + ".png", png_bytes(64 + i, 36), t0 + 10 - i);
    gallery().show_gallery(&schemes[0]);
    // Three images still take a grid of two by two, with the last place empty, and a fifth
    // selected image gets no cell.
    const std::vector<grid_case> cases = {
        {1, 0, 1, 1, {{0, 0}}},
        {2, 0, 1, 2, {{0, 0}, {0, 1}}},
        {3, 0, 2, 2, {{0, 0}, {0, 1}, {1, 0}}},
        {4, 0, 2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {5, 0, 2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {1, 1, 1, 1, {{0, 0}}},
        {2, 1, 2, 1, {{0, 0}, {1, 0}}},
        {3, 1, 2, 2, {{0, 0}, {1, 0}, {0, 1}}},
        {5, 1, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", arrangement " + std::to_string(c.arrangement));
        select_first(c.selected);
        // A (no Ctrl) switches the arrangement and shows the same images again.
        if (preview().arrangement() != c.arrangement) key('A');
        ASSERT_EQ(preview().arrangement(), c.arrangement);
        expect_grid(preview(), c);
        // The first four in selection order, and each cell's bitmap maps back to its path.
        const std::vector<GalleryThumbnail*> order = gallery().tiles_in_order();
        const std::vector<ui::bitmap*> bitmaps = preview().get_bitmaps();
        ASSERT_EQ(bitmaps.size(), c.places.size());
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(preview().paths()[i], order[i]->path());
            EXPECT_EQ(preview().path_of_bitmap(bitmaps[i]), order[i]->path());
            EXPECT_EQ(cell(i).image_size, (kdsdk::_vec2<int>{64 + static_cast<int>(i), 36}));
        }
    }
    ui::bitmap other;
    EXPECT_TRUE(preview().path_of_bitmap(&other).empty());

    // Ctrl+A is no arrangement key; AltGr+A is.
    keys.hold("c");
    key('A');
    EXPECT_EQ(preview().arrangement(), 1);
    keys.hold("g");
    key('A');
    EXPECT_EQ(preview().arrangement(), 0);
    keys.hold("");

    // A resize keeps the arrangement and the order, with cells of the new size.
    select_first(3);
    const kdsdk::_vec2<int> before = preview().cell_size();
    const kdsdk::ivec4 r = gallery().native().get_frame_rect();
    gallery().set_rect({r.x, r.y, 700, 460});
    host.dispatch_all();
    // Without a change of cell size the grid check below would pass even if the resize had been
    // ignored.
    EXPECT_NE(preview().cell_size(), before);
    expect_grid(preview(), {3, 0, 2, 2, {{0, 0}, {0, 1}, {1, 0}}});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(preview().paths()[i], gallery().tiles_in_order()[i]->path());

    // Nothing selected: no cells, only the background.
    gallery().select_thumbnail(nullptr);
    EXPECT_TRUE(preview().cells().empty());
    EXPECT_TRUE(preview().get_bitmaps().empty());
}

TEST_F(GalleryPreviewTest, CaptionsShowNameAndFullSizeAndIHidesThemForLaterImages) {
    const std::string long_name =
        "a capture whose name is much longer than any cell of the preview can show, "
        "so that its caption has to cut it and show the rest as a tooltip";
    capture(long_name + ".png", png_bytes(960, 540), t0 + 3);
    capture("short.png", png_bytes(100, 50), t0 + 2);
    capture("third.png", png_bytes(64, 64), t0 + 1);
    gallery().show_gallery(&schemes[0]);
    select_first(2);
    const quorix::GalleryPreviewTitle& long_one = *preview().captions()[0];
    const quorix::GalleryPreviewTitle& short_one = *preview().captions()[1];
    // The caption's name leaves out the file extension.
    EXPECT_EQ(long_one.name(), long_name);
    EXPECT_EQ(long_one.info(), "Full: 960x540");
    EXPECT_EQ(short_one.name(), "short");
    EXPECT_EQ(short_one.info(), "Full: 100x50");

    // Drawn: the name clipped and followed by "...", the size after it; the short one whole.
    auto& drawer = static_cast<ui::headless::headless_drawer&>(gallery().drawer()->native());
    drawer.log.clear();
    gallery().root().update(true);
    const auto lines_with = [&](const std::string& text) {
        std::vector<std::string> out;
        for (const std::string& l : drawer.log) {
            // A log line ends with the text drawn, so this compares line endings. The space at the
            // start of each search text marks where the drawn text begins, so a longer text ending
            // in the same word does not normally match.
            if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) out.push_back(l);
        }
        return out;
    };
    EXPECT_EQ(lines_with(" ...").size(), 2u);  // shadow and text, for the long name only
    EXPECT_EQ(lines_with(" Full: 960x540").size(), 2u);
    EXPECT_EQ(lines_with(" Full: 100x50").size(), 2u);
    EXPECT_EQ(lines_with(" short").size(), 2u);

    // The full name as the caption's tooltip.
    host.post_mouse_move(gallery(), centre_of(long_one));
    host.dispatch_all();
    // The tooltip waits for a delay, which passes on the host's own clock without the test
    // sleeping.
    host.advance_time(1000);
    ASSERT_NE(gallery().tooltip_window(), nullptr);
    EXPECT_EQ(gallery().tooltip_window()->text(), long_one.name());

    key('I');
    EXPECT_FALSE(preview().captions_visible());
    for (const auto& c : preview().captions()) EXPECT_FALSE(c->is_visible(false));
    // A new selection builds new captions, and these have to take over the hidden state. The size
    // check keeps the loop from passing on an empty list.
    select_first(3);
    ASSERT_EQ(preview().captions().size(), 3u);
    for (const auto& c : preview().captions()) EXPECT_FALSE(c->is_visible(false));
    key('I');
    for (const auto& c : preview().captions()) EXPECT_TRUE(c->is_visible(false));
}

TEST_F(GalleryPreviewTest, CellButtonSwitchesBetween100PercentAndTheFittedView) {
    capture("big.png", png_bytes(960, 540), t0 + 2);
    capture("tiny.png", png_bytes(100, 50), t0 + 1);
    gallery().show_gallery(&schemes[0]);
    select_first(2);
    ui::image_panel& big = cell(0);
    ui::image_panel& tiny = cell(1);
    const GalleryPreview::fit_view fitted = preview().fit_views()[0];
    EXPECT_LT(fitted.zoom, 1.0f);
    // The smaller ratio wins, so the whole image fits. In a cell of 480 x 200, for example, the
    // ratios are 0.5 and about 0.37, and the height decides.
    EXPECT_FLOAT_EQ(fitted.zoom,
                    std::min(static_cast<float>(big.rect().w) / 960, static_cast<float>(big.rect().h) / 540));
    // The button shows what a click will do, not the present state: the actual-size image while
    // fitted, the fit image at 100 %.
    EXPECT_EQ(button_image(0), schemes[0].actual_size_image.data);

    click(*preview().cell_buttons()[0]);
    EXPECT_EQ(big.zoom, 1.0f);
    EXPECT_EQ(big.displayed_size(), (kdsdk::_vec2<int>{960, 540}));
    // The position is negative where the image is larger than the cell: a cell 480 wide would give
    // (480 - 960) / 2 = -240.
    EXPECT_EQ(big.draw_position(), (kdsdk::_vec2<int>{(big.rect().w - 960) / 2, (big.rect().h - 540) / 2}));
    EXPECT_EQ(button_image(0), schemes[0].fit_image.data);
    click(*preview().cell_buttons()[0]);
    EXPECT_EQ(big.zoom, fitted.zoom);
    EXPECT_EQ(big.offset, (kdsdk::_vec2<int>{0, 0}));
    EXPECT_EQ(button_image(0), schemes[0].actual_size_image.data);

    // An image smaller than its cell stays fitted at "100 %".
    const kdsdk::_vec2<int> tiny_shown = tiny.displayed_size();
    // Fitting also enlarges, so a small image starts above 100 %. The click leaves its size alone,
    // yet the button still changes to its other image.
    EXPECT_GT(tiny.zoom, 1.0f);
    click(*preview().cell_buttons()[1]);
    EXPECT_EQ(tiny.displayed_size(), tiny_shown);
    EXPECT_EQ(button_image(1), schemes[0].fit_image.data);
}

TEST_F(GalleryPreviewTest, ZSetsEveryCellTo100PercentThenBackToItsFittedView) {
    two_large();
    // The mixed state is the case that matters: Z goes to 100 % unless every cell is already
    // there. Switching each cell on its own would send the first one back to fitted here.
    click(*preview().cell_buttons()[0]);  // one at 100 %, one fitted
    ASSERT_EQ(cell(0).zoom, 1.0f);
    ASSERT_NE(cell(1).zoom, 1.0f);
    key('Z');
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(cell(i).zoom, 1.0f);
        EXPECT_EQ(button_image(i), schemes[0].fit_image.data);
    }
    key('Z');
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(cell(i).zoom, preview().fit_views()[i].zoom);
        EXPECT_EQ(cell(i).offset, (kdsdk::_vec2<int>{0, 0}));
        EXPECT_EQ(button_image(i), schemes[0].actual_size_image.data);
    }
}

TEST_F(GalleryPreviewTest, PlusAndMinusZoomTheCellUnderTheMouseAroundThePointer) {
    two_large();
    ui::image_panel& top = cell(0);
    ui::image_panel& below = cell(1);
    const float fit = top.zoom;
    // The pointer is off the centre on purpose, since zooming around the cell's centre would
    // otherwise pass too. m is the same point measured from the cell's corner.
    const kdsdk::_vec2<int> mouse{centre_of(top).x + 60, centre_of(top).y + 30};
    const kdsdk::_vec2<int> m{mouse.x - in_window(top).x, mouse.y - in_window(top).y};
    host.post_mouse_move(gallery(), mouse);
    host.post_char(gallery(), u'+');
    host.dispatch_all();
    EXPECT_FLOAT_EQ(top.zoom, fit * 1.1f);
    EXPECT_EQ(below.zoom, preview().fit_views()[1].zoom);
    // The first step undoes the factor 1.1, and the other two must stop at the fitted zoom.
    for (int i = 0; i < 3; ++i) host.post_char(gallery(), u'-');
    host.dispatch_all();
    EXPECT_FLOAT_EQ(top.zoom, fit);  // never below the fitted view

    // At 100 % the image overflows the cell both ways, and the point under the pointer stays
    // under it (to the rounding of a unit per step).
    key('Z');
    // Taking off the draw position and dividing by the zoom gives the image point under the
    // pointer. Both steps below are compared with this first value, so their rounding adds up
    // within the tolerance of 2.
    const float image_x = static_cast<float>(m.x - top.draw_position().x) / top.zoom;
    const float image_y = static_cast<float>(m.y - top.draw_position().y) / top.zoom;
    for (char16_t c : {u'+', u'='}) {
        const float before = top.zoom;
        host.post_char(gallery(), c);
        host.dispatch_all();
        EXPECT_FLOAT_EQ(top.zoom, before * 1.1f);
        EXPECT_NEAR(static_cast<float>(m.x - top.draw_position().x) / top.zoom, image_x, 2.0f);
        EXPECT_NEAR(static_cast<float>(m.y - top.draw_position().y) / top.zoom, image_y, 2.0f);
    }
    EXPECT_EQ(below.zoom, 1.0f);
    key('Z');  // one cell is off 100 %: every cell to 100 % first
    EXPECT_EQ(top.zoom, 1.0f);
    key('Z');

    // Over the gap between the cells nothing zooms.
    host.post_mouse_move(gallery(), {centre_of(top).x, in_window(below).y - 1});
    host.post_char(gallery(), u'+');
    host.dispatch_all();
    EXPECT_FLOAT_EQ(top.zoom, fit);
    EXPECT_EQ(below.zoom, preview().fit_views()[1].zoom);
}

TEST_F(GalleryPreviewTest, DraggingACellAt100PercentPansIt) {
    two_large();
    key('Z');
    ui::image_panel& top = cell(0);
    const kdsdk::_vec2<int> start = top.draw_position();
    const kdsdk::_vec2<int> from = centre_of(top);
    host.post_mouse_down(gallery(), from);
    host.post_mouse_move(gallery(), {from.x - 60, from.y - 40});
    host.post_mouse_up(gallery(), {from.x - 60, from.y - 40});
    host.dispatch_all();
    EXPECT_EQ(top.draw_position(), (kdsdk::_vec2<int>{start.x - 60, start.y - 40}));
    // The other cell has to stay centred, which shows that the drag moves only the cell it began
    // in.
    EXPECT_EQ(cell(1).draw_position(), (kdsdk::_vec2<int>{(cell(1).rect().w - 800) / 2, (cell(1).rect().h - 450) / 2}));
    // Panning leaves the zoom at 1, so both cells still count as 100 % and a single Z returns to
    // the fitted view, clearing the offset.
    key('Z');
    EXPECT_EQ(top.offset, (kdsdk::_vec2<int>{0, 0}));
}

TEST_F(GalleryPreviewTest, SchemeReachesTheCellsAndTheGapsShowTheBackground) {
    two_large();
    // Scheme 0 is already showing, so starting with 1 forces a real change, and ending with 0
    // tests the way back. The background check after the loop relies on scheme 0 being last.
    for (int id : {1, 0}) {
        SCOPED_TRACE(id);
        gallery().show_gallery(&schemes[id]);
        select_first(2);
        click(*preview().cell_buttons()[1]);  // the second at 100 %: its button offers fit
        for (std::size_t i : {0u, 1u}) {
            EXPECT_EQ(cell(i).theme().get_style<kdsdk::vec4>("default_back_color"),
                      schemes[id].preview_cell_back_color);
        }
        EXPECT_EQ(button_image(0), schemes[id].actual_size_image.data);
        EXPECT_EQ(button_image(1), schemes[id].fit_image.data);
        EXPECT_EQ(preview().scheme(), &schemes[id]);
    }
    auto& drawer = static_cast<ui::headless::headless_drawer&>(gallery().drawer()->native());
    drawer.log.clear();
    gallery().root().update(true);
    const kdsdk::vec4 back = schemes[0].gallery_back_color;
    char line[128];
    // The background is expected as one rectangle over the whole preview; the cells cover all of
    // it but the gaps.
    std::snprintf(line, sizeof line, "rect 0 0 %d %d %g %g %g %g", preview().rect().w, preview().rect().h, back.r,
                  back.g, back.b, back.a);
    EXPECT_NE(std::find(drawer.log.begin(), drawer.log.end(), std::string(line)), drawer.log.end());
}

TEST_F(GalleryPreviewTest, AnImageThatNoLongerDecodesLeavesItsCellEmpty) {
    // The thumbnail comes from the cache (same time), the full image does not decode.
    capture("gone.png", png_bytes(320, 180), t0 + 1);
    gallery().show_gallery(&schemes[0]);
    // The same name and time keep the cached thumbnail valid although the bytes are now broken.
    // Dropping the window afterwards matters, because a new gallery has to load the tile and the
    // full image afresh.
    capture("gone.png", {0x89, 'P', 'N', 'G', 0, 0}, t0 + 1);
    gallery_.reset();
    gallery().show_gallery(&schemes[0]);
    ASSERT_EQ(gallery().thumbnails().size(), 1u);
    // The cell is kept for an image that fails to load, so cells still match the selection one to
    // one.
    ASSERT_EQ(preview().cells().size(), 1u);
    EXPECT_FALSE(cell(0).image().is_loaded());
    auto& drawer = static_cast<ui::headless::headless_drawer&>(gallery().drawer()->native());
    drawer.log.clear();
    gallery().root().update(true);
    EXPECT_EQ(std::count_if(drawer.log.begin(), drawer.log.end(),
                            [](const std::string& l) {
                                return l.rfind("image ", 0) == 0 && l.find(" from ") == std::string::npos;
                            }),
              1);  // the tile's thumbnail only
    // There is nothing to compare here: the key, the button and the zoom character only have to
    // get through a cell without an image.
    key('Z');
    click(*preview().cell_buttons()[0]);
    host.post_char(gallery(), u'+');
    host.dispatch_all();
}

}  // namespace
