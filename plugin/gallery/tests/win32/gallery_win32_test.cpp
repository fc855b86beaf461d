// The gallery on the Win32 backend, read back from the screen: the title strip, border and
// header buttons with their counts, and a tile with its thumbnail and selection frame, in
// both schemes; a preview of two images, stacked, side by side and at 100 %. Each run leaves
// "gallery_dark.png", "gallery_light.png" and "gallery_preview_*.png" in the working folder
// for a look at what the screen showed.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "plugin/gallery/tests/gallery_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;
using quorix::GalleryPopupWindow;

// The gallery's checks allow a level more than the others by default.
::testing::AssertionResult close_to(std::uint32_t got, std::uint32_t want, int slack = 3) {
    return win32::testing::close_to(got, want, slack);
}

// How many pixels of two equal rectangles (screen) differ from each other.
int pixels_differing(const screen_capture& shot, int x1, int y1, int x2, int y2, int w, int h) {
    int n = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) n += close_to(shot.at(x1 + i, y1 + j), shot.at(x2 + i, y2 + j), 24) ? 0 : 1;
    }
    return n;
}

// How many pixels of a rectangle (screen) differ from a colour.
int pixels_unlike(const screen_capture& shot, int x, int y, int w, int h, std::uint32_t colour) {
    return differing(shot, {x, y, x + w, y + h}, colour, 24);
}

class GalleryOnWin32 : public platform_test, protected qx_gallery_test::gallery_files {
protected:
    GalleryOnWin32() {
        SetCursorPos(0, 0);  // nothing hovered
        // A red JPG (decoded by the imaging component) and a blue PNG, the JPG newest.
        bitmap jpg;
        const std::vector<std::uint8_t> red = qx_gallery_test::png_bytes(1920, 1080, 220, 30, 30);
        EXPECT_TRUE(jpg.load_image(red.data(), red.size(), 1.0f));
        EXPECT_TRUE(jpg.save_to_file(dir.path("capture/red.jpg"), image_format_jpeg));
        touch("red.jpg", qx_gallery_test::t0 + 2);
        capture("blue.png", qx_gallery_test::png_bytes(1280, 720, 30, 30, 220), qx_gallery_test::t0 + 1);
        gallery = std::make_unique<GalleryPopupWindow>(nullptr, &schemes[0], &settings);
    }
    ~GalleryOnWin32() override { gallery.reset(); }

    screen_capture shoot(const EffectsColorScheme& s, const char* file) {
        GetWindowRect(hwnd(*gallery), &rect);
        const std::uint32_t title = rgb_of(s.gallery_title_color);
        screen_capture shot = capture_when(rect, [&](const screen_capture& c) {
            return close_to(c.at(rect.left + 480, rect.top + 20), title) &&
                   !close_to(c.at(rect.left + 60, rect.top + 100), title);
        });
        save_png(shot, rect, file);
        return shot;
    }

    std::unique_ptr<GalleryPopupWindow> gallery;
    RECT rect{};
};

using GalleryOnDesktop = GalleryOnWin32;

TEST_F(GalleryOnDesktop, HeaderAndTileInBothSchemes) {
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        const EffectsColorScheme& s = schemes[id];
        gallery->show_gallery(&s);
        ASSERT_EQ(gallery->thumbnails().size(), 2u);
        const screen_capture shot = shoot(s, id == 0 ? "gallery_dark.png" : "gallery_light.png");
        const int L = rect.left, T = rect.top;
        EXPECT_TRUE(close_to(shot.at(L + 480, T + 20), rgb_of(s.gallery_title_color)));  // title strip
        EXPECT_TRUE(close_to(shot.at(L + 0, T + 300), rgb_of(s.gallery_border_color)));  // border
        EXPECT_TRUE(close_to(shot.at(L + 3, T + 300), rgb_of(s.gallery_back_color)));    // body

        // The first tile (the red JPG, selected): thumbnail inside, selection frame on its edge.
        quorix::GalleryThumbnail& red = *gallery->tiles_in_order()[0];
        ASSERT_EQ(red.path().filename().to_string(), "red.jpg");
        EXPECT_EQ(red.bitmap().native().pixel_size(), (kdsdk::_vec2<int>{512, 288}));
        const int tx = L + 8 + red.rect().x, ty = T + 40 + red.rect().y;
        const int tw = red.rect().w, th = red.rect().h;
        EXPECT_TRUE(close_to(shot.at(tx + tw / 2, ty + th / 2), 0xDC1E1E, 12));
        EXPECT_TRUE(close_to(shot.at(tx, ty + th / 2), rgb_of(s.selection_color)));
        EXPECT_TRUE(close_to(shot.at(tx + tw / 2, ty + th - 1), rgb_of(s.selection_color)));
        // The second tile (blue), 9 units below, unselected.
        const quorix::GalleryThumbnail& blue = *gallery->tiles_in_order()[1];
        EXPECT_EQ(blue.rect().y, red.rect().y + th + 9);
        EXPECT_TRUE(close_to(shot.at(tx + tw / 2, T + 40 + blue.rect().y + th / 2), 0x1E1EDC, 12));
        EXPECT_FALSE(close_to(shot.at(tx, T + 40 + blue.rect().y + th / 2), rgb_of(s.selection_color)));

        // Header: one image selected shows the Copy button and no counts.
        const std::uint32_t title = rgb_of(s.gallery_title_color);
        EXPECT_GT(pixels_unlike(shot, L + 10, T + 11, 90, 18, title), 20);   // Export: icon and caption
        EXPECT_GT(pixels_unlike(shot, L + 190, T + 11, 90, 18, title), 20);  // Copy
        const int export_plain = pixels_unlike(shot, L + 10, T + 11, 90, 18, title);

        // Two selected: Copy goes, Export and Delete show the dimmed "(2)".
        gallery->set_selection(gallery->tiles_in_order());
        gallery->root().update(true);
        GetWindowRect(hwnd(*gallery), &rect);
        const screen_capture two = capture_when(
            rect, [&](const screen_capture& c) { return pixels_unlike(c, L + 190, T + 11, 90, 18, title) == 0; });
        save_png(two, rect, id == 0 ? "gallery_dark_two.png" : "gallery_light_two.png");
        EXPECT_EQ(pixels_unlike(two, L + 190, T + 11, 90, 18, title), 0);
        EXPECT_GT(pixels_unlike(two, L + 10, T + 11, 90, 18, title), export_plain);
        gallery->select_thumbnail(gallery->tiles_in_order()[0]);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GalleryOnDesktop, PreviewOfTwoImagesStackedSideBySideAndAt100Percent) {
    const EffectsColorScheme& s = schemes[0];
    gallery->show_gallery(&s);
    ASSERT_EQ(gallery->thumbnails().size(), 2u);
    {
        qx_gallery_test::held_keys keys;
        keys.hold("c");
        gallery->select_thumbnail(gallery->tiles_in_order()[1]);  // red, then blue with Ctrl
    }
    quorix::GalleryPreview& preview = gallery->preview;
    ASSERT_EQ(preview.cells().size(), 2u);
    const std::uint32_t red = 0xDC1E1E, blue = 0x1E1EDC;
    const std::uint32_t cell_back = rgb_of(s.preview_cell_back_color), back = rgb_of(s.gallery_back_color);
    GetWindowRect(hwnd(*gallery), &rect);
    // Screen points of a cell (96 DPI: units are pixels).
    const auto origin = [&](std::size_t i) {
        const kdsdk::_vec2<int> at = qx_gallery_test::in_window(*preview.cells()[i]);
        return kdsdk::_vec2<int>{rect.left + at.x, rect.top + at.y};
    };
    const auto centre_is = [&](const screen_capture& c, std::size_t i, std::uint32_t colour) {
        const kdsdk::_vec2<int> size = preview.cell_size();
        return close_to(c.at(origin(i).x + size.x / 2, origin(i).y + size.y / 2), colour, 12);
    };
    // The caption's texts left of the fitted image.
    const auto caption_pixels = [&](const screen_capture& c, std::size_t i) {
        const int image_x = preview.cells()[i]->draw_position().x;
        return pixels_unlike(c, origin(i).x + 10, origin(i).y + 10, std::max(image_x - 10, 0), 20, cell_back);
    };
    const int cw = preview.cell_size().x, ch = preview.cell_size().y;

    // Stacked: red above, blue below, 2 units of the gallery's background between them.
    // The cells paint as they are made, the captions and the header with the next paint.
    const screen_capture stacked = capture_when(rect, [&](const screen_capture& c) {
        return centre_is(c, 0, red) && centre_is(c, 1, blue) && caption_pixels(c, 1) > 15;
    });
    save_png(stacked, rect, "gallery_preview_stacked.png");
    EXPECT_TRUE(centre_is(stacked, 0, red));
    EXPECT_TRUE(centre_is(stacked, 1, blue));
    EXPECT_EQ(origin(1).y, origin(0).y + ch + 2);
    for (int y : {origin(0).y + ch, origin(0).y + ch + 1})
        EXPECT_TRUE(close_to(stacked.at(origin(0).x + cw / 2, y), back, 2));
    // The fitted image leaves the cell's background left and right of it.
    const kdsdk::_vec2<int> shown = preview.cells()[0]->draw_position();
    ASSERT_GT(shown.x, 20);
    EXPECT_TRUE(close_to(stacked.at(origin(0).x + shown.x / 2, origin(0).y + ch - 8), cell_back, 2));
    EXPECT_TRUE(close_to(stacked.at(origin(0).x + shown.x + 4, origin(0).y + ch - 8), red, 12));
    // Caption (name and size) at the top left, the 100 % button at the top right.
    EXPECT_GT(caption_pixels(stacked, 0), 15);
    EXPECT_GT(pixels_unlike(stacked, origin(0).x + cw - 26, origin(0).y + 6, 20, 20, cell_back), 10);
    // Nothing drawn in the cell's body outside the caption, the button and the image.
    EXPECT_EQ(pixels_unlike(stacked, origin(0).x + 2, origin(0).y + 40, shown.x - 4, ch - 44, cell_back), 0);

    // A: side by side, the gap now a column.
    PostMessageW(hwnd(*gallery), WM_KEYDOWN, 'A', 0);
    const screen_capture side = capture_when(rect, [&](const screen_capture& c) {
        return preview.arrangement() == 1 && centre_is(c, 0, red) && centre_is(c, 1, blue);
    });
    save_png(side, rect, "gallery_preview_side.png");
    ASSERT_EQ(preview.columns(), 2u);
    const int cw2 = preview.cell_size().x, ch2 = preview.cell_size().y;
    EXPECT_EQ(origin(1).x, origin(0).x + cw2 + 2);
    EXPECT_EQ(origin(1).y, origin(0).y);
    EXPECT_TRUE(centre_is(side, 0, red));
    EXPECT_TRUE(centre_is(side, 1, blue));
    EXPECT_TRUE(close_to(side.at(origin(0).x + cw2, origin(0).y + ch2 / 2), back, 2));
    // Fitted to the narrow cells: background above and below the image.
    const int top_band = preview.cells()[0]->draw_position().y;
    ASSERT_GT(top_band, 40);
    EXPECT_TRUE(close_to(side.at(origin(0).x + cw2 / 2, origin(0).y + ch2 - top_band / 2), cell_back, 2));

    // The cell buttons: both offer 100 % now; after Z both offer the fitted view instead.
    const auto button_at = [&](std::size_t i) { return kdsdk::_vec2<int>{origin(i).x + cw2 - 26, origin(i).y + 6}; };
    EXPECT_EQ(pixels_differing(side, button_at(0).x, button_at(0).y, button_at(1).x, button_at(1).y, 20, 20), 0);

    // Z: both at 100 %, the images larger than their cells fill them.
    PostMessageW(hwnd(*gallery), WM_KEYDOWN, 'Z', 0);
    const screen_capture full = capture_when(rect, [&](const screen_capture& c) {
        return close_to(c.at(origin(0).x + cw2 / 2, origin(0).y + ch2 - top_band / 2), red, 12) &&
               close_to(c.at(origin(1).x + cw2 / 2, origin(1).y + ch2 - top_band / 2), blue, 12);
    });
    save_png(full, rect, "gallery_preview_full.png");
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(preview.cells()[i]->zoom, 1.0f);
        EXPECT_TRUE(
            close_to(full.at(origin(i).x + cw2 / 2, origin(i).y + ch2 - top_band / 2), i == 0 ? red : blue, 12));
        EXPECT_TRUE(close_to(full.at(origin(i).x + 3, origin(i).y + ch2 - 3), i == 0 ? red : blue, 12));
    }
    // Each button shows its other image now (on red and on blue, so compared with the fitted
    // button's image by its shape: the pixels that are not the image's colour).
    for (std::size_t i : {0u, 1u}) {
        const std::uint32_t under = i == 0 ? red : blue;
        const int before = pixels_unlike(side, button_at(i).x, button_at(i).y, 20, 20, cell_back);
        const int after = pixels_unlike(full, button_at(i).x, button_at(i).y, 20, 20, under);
        EXPECT_GT(after, 10) << i;
        EXPECT_NE(after, before) << i;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
