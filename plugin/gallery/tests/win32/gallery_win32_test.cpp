// The gallery on the Win32 backend, read back from the screen: the title strip, border and
// header buttons with their counts, and a tile with its thumbnail and selection frame, in
// both schemes. Each run leaves "gallery_dark.png" and "gallery_light.png" in the working
// folder for a look at what the screen showed.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/win32/tests/win32_fixture.h"
#include "plugin/gallery/tests/gallery_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;
using quorix::GalleryPopupWindow;

std::uint32_t rgb_of(const vec4& c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

::testing::AssertionResult close_to(std::uint32_t got, std::uint32_t want, int slack = 3) {
    for (int shift : {0, 8, 16}) {
        const int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > slack) {
            char text[64];
            std::snprintf(text, sizeof text, "got %06X want %06X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

void save(const screen_capture& shot, const RECT& r, const char* file) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t c = shot.at(x, y);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c), 255});
        }
    }
    const auto png = encode_png(w, h, false, rgba.data());
    if (std::FILE* f = std::fopen(file, "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

// How many pixels of a rectangle (screen) differ from a colour.
int pixels_unlike(const screen_capture& shot, int x, int y, int w, int h, std::uint32_t colour) {
    int n = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) n += close_to(shot.at(i, j), colour, 24) ? 0 : 1;
    }
    return n;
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
            return close_to(c.at(rect.left + 480, rect.top + 20), title) && !close_to(c.at(rect.left + 60, rect.top + 100), title);
        });
        save(shot, rect, file);
        return shot;
    }

    std::unique_ptr<GalleryPopupWindow> gallery;
    RECT rect{};
};

TEST_F(GalleryOnWin32, HeaderAndTileInBothSchemes) {
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        const EffectsColorScheme& s = schemes[id];
        gallery->show_gallery(&s);
        ASSERT_EQ(gallery->thumbnails().size(), 2u);
        const screen_capture shot = shoot(s, id == 0 ? "gallery_dark.png" : "gallery_light.png");
        const int L = rect.left, T = rect.top;
        EXPECT_TRUE(close_to(shot.at(L + 480, T + 20), rgb_of(s.gallery_title_color)));   // title strip
        EXPECT_TRUE(close_to(shot.at(L + 0, T + 300), rgb_of(s.gallery_border_color)));   // border
        EXPECT_TRUE(close_to(shot.at(L + 3, T + 300), rgb_of(s.gallery_back_color)));     // body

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
        const screen_capture two = capture_when(rect, [&](const screen_capture& c) {
            return pixels_unlike(c, L + 190, T + 11, 90, 18, title) == 0;
        });
        save(two, rect, id == 0 ? "gallery_dark_two.png" : "gallery_light_two.png");
        EXPECT_EQ(pixels_unlike(two, L + 190, T + 11, 90, 18, title), 0);
        EXPECT_GT(pixels_unlike(two, L + 10, T + 11, 90, 18, title), export_plain);
        gallery->select_thumbnail(gallery->tiles_in_order()[0]);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
