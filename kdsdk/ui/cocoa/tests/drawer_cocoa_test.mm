// The Cocoa drawer and bitmaps on GNUstep, read back from the view's own drawing.

#include "cocoa_fixture.h"

#include <functional>

#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/cocoa/native_drawer_cocoa.h"
#include "kdsdk/ui/images/png_writer.h"

namespace kdsdk::ui::cocoa::testing {
namespace {

constexpr rgba white{255, 255, 255, 255};

class drawer_cocoa : public cocoa_test {
protected:
    drawer_cocoa() {
        w = make_window({100, 100, 240, 160});
        // A white ground under every picture.
        event_manager::instance()->add_event(&w->root(), &w->root(), event_type::draw, [this](const event_info&) {
            ui::drawer& d = *w->drawer();
            d.set_brush_color({1, 1, 1, 1});
            d.draw_rect({0, 0, w->root().rect().w, w->root().rect().h});
            if (paint) paint(d);
        });
        show(*w);
    }

    // Repaints the window with the current picture, then reads it back.
    std::unique_ptr<view_pixels> read(const std::string& name) {
        w->root().update();
        pump(0.1);
        auto p = std::make_unique<view_pixels>(native(*w).view());
        p->save(name);
        return p;
    }

    std::unique_ptr<window> w;
    std::function<void(ui::drawer&)> paint;
};

using CocoaDrawer = drawer_cocoa;

TEST_F(CocoaDrawer, FilledRectangleAndBorderLandWhereTheyAreGiven) {
    paint = [](ui::drawer& d) {
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({10, 20, 30, 40});
        d.set_pen_color({0, 0, 1, 1}, 1);
        d.draw_rect_border({100, 20, 40, 30});
    };
    auto p = read("rect");
    EXPECT_EQ(p->count_near({10, 20, 30, 40}, {255, 0, 0, 255}), 30 * 40);
    EXPECT_EQ(p->count_near({9, 19, 32, 42}, {255, 0, 0, 255}), 30 * 40);
    // The border's one-unit frame lies inside its rect.
    EXPECT_EQ(p->ink_box({90, 10, 60, 50}, white), (ivec4{100, 20, 40, 30}));
    EXPECT_EQ(p->count_near({101, 21, 38, 28}, white), 38 * 28);
}

TEST_F(CocoaDrawer, NestedWidgetsDrawAtTheirPositionClippedToTheirArea) {
    widget panel, inner;
    panel.create(w->root(), {50, 40, 100, 80});
    inner.create(panel, {10, 10, 50, 50});
    event_manager::instance()->add_event(&inner, &inner, event_type::draw, [this](const event_info&) {
        w->drawer()->set_brush_color({0, 0.5f, 0, 1});
        w->drawer()->draw_rect({-20, -20, 200, 200});  // clipped to the widget
    });
    w->root().update();
    pump(0.1);
    auto p = read("nested");
    EXPECT_EQ(p->ink_box({0, 0, 240, 160}, white), (ivec4{60, 50, 50, 50}));
}

TEST_F(CocoaDrawer, LinesSolidAndDotted) {
    paint = [](ui::drawer& d) {
        d.set_pen_color({0, 0, 0, 1}, 2);
        d.set_pen_style(pen_style_solid, draw_aliased);
        d.draw_line({10, 30}, {110, 30});
        d.set_pen_style(pen_style_dotted, draw_aliased);
        d.draw_line({10, 60}, {110, 60});
        d.set_pen_style(pen_style_dashed, draw_aliased);  // solid on this backend
        d.draw_line({10, 90}, {110, 90});
    };
    auto p = read("lines");
    const ivec4 solid = p->ink_box({0, 20, 240, 20}, white);
    EXPECT_EQ(solid.x, 10);
    EXPECT_EQ(solid.w, 100);
    EXPECT_LE(solid.h, 3);
    const int solid_ink = p->count_dark({10, 28, 100, 4});
    const int dotted_ink = p->count_dark({10, 58, 100, 4});
    const int dashed_ink = p->count_dark({10, 88, 100, 4});
    EXPECT_GE(solid_ink, 200);
    EXPECT_GT(dotted_ink, solid_ink / 4);
    EXPECT_LT(dotted_ink, solid_ink * 3 / 4);
    EXPECT_EQ(dashed_ink, solid_ink);
}

TEST_F(CocoaDrawer, TextSitsWhereItsAlignmentPutsItAndGrowsWithItsSize) {
    ivec4 small_box, large_box;
    paint = [](ui::drawer& d) {
        d.set_text_color({0, 0, 0, 1});
        d.set_text_font("DejaVu Sans", 10, font_weight_normal, font_style_normal);
        d.set_text_format(text_align_left, text_valign_top);
        d.draw_text({10, 10, 100, 30}, "Install");
        d.set_text_font("DejaVu Sans", 20, font_weight_normal, font_style_normal);
        d.set_text_format(text_align_right, text_valign_center);
        d.draw_text({10, 60, 220, 60}, "Install");
    };
    auto p = read("text");
    small_box = p->ink_box({0, 0, 240, 50}, white);
    large_box = p->ink_box({0, 55, 240, 70}, white);
    ASSERT_GT(small_box.w, 0);
    ASSERT_GT(large_box.w, 0);
    EXPECT_GT(large_box.w, small_box.w * 3 / 2);
    EXPECT_GT(large_box.h, small_box.h * 3 / 2);
    // Left and top: the ink starts just inside the rect.
    EXPECT_GE(small_box.x, 10);
    EXPECT_LE(small_box.x, 14);
    EXPECT_GE(small_box.y, 10);
    EXPECT_LE(small_box.y, 16);
    // Right: the ink ends near the rect's right edge; centre: two units above the middle.
    EXPECT_GE(large_box.x + large_box.w, 222);
    EXPECT_LE(large_box.x + large_box.w, 232);
    const int middle = large_box.y + large_box.h / 2;
    EXPECT_GE(middle, 60 + 30 - 8);
    EXPECT_LE(middle, 60 + 30 + 2);
}

TEST_F(CocoaDrawer, MeasuringAddsOneUnitToTheWidthOnly) {
    cocoa_drawer& d = static_cast<cocoa_drawer&>(w->drawer()->native());
    d.set_text_font("DejaVu Sans", 12, font_weight_normal, font_style_normal, false, draw_aliased);
    kdsdk::cocoa::autorelease_scope pool;
    NSDictionary* attributes = [NSDictionary dictionaryWithObject:d.font() forKey:NSFontAttributeName];
    const NSRect bounds = [@"Next >" boundingRectWithSize:NSMakeSize(1.0e7, 1.0e7)
                                                  options:NSStringDrawingUsesLineFragmentOrigin
                                               attributes:attributes];
    const _vec2<int> size = w->drawer()->calc_text_size("Next >");
    EXPECT_EQ(size.x, static_cast<int>(1 + bounds.size.width));
    EXPECT_EQ(size.y, static_cast<int>(bounds.size.height));
    // A width limit wraps at words; no limit keeps one line.
    const _vec2<int> wrapped = w->drawer()->calc_text_size("Choose the folder", {60, 0});
    const _vec2<int> one_line = w->drawer()->calc_text_size("Choose the folder");
    EXPECT_GT(wrapped.y, one_line.y);
    EXPECT_LE(wrapped.x, 61);
    EXPECT_EQ(w->drawer()->calc_text_size(""), (_vec2<int>{0, 0}));
}

// A w x h PNG in one colour.
std::vector<std::uint8_t> solid_png(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return encode_png(width, height, true, pixels.data());
}

TEST_F(CocoaDrawer, ImagesDrawAtTheirPlaceAndScale) {
    const std::vector<std::uint8_t> png = solid_png(64, 64, 0, 0, 255);
    bitmap natural, half, fitted;
    ASSERT_TRUE(natural.load_image(png.data(), png.size(), 1.0f));
    ASSERT_TRUE(half.load_image(png.data(), png.size(), 2.0f));
    ASSERT_TRUE(fitted.load_image(png.data(), png.size(), 1.0f));
    EXPECT_EQ(half.get_size(), (_vec2<int>{32, 32}));
    EXPECT_EQ(half.native().pixel_size(), (_vec2<int>{64, 64}));
    paint = [&](ui::drawer& d) {
        d.draw_image(_vec2<int>{5, 5}, natural);
        d.draw_image(_vec2<int>{100, 5}, half);
        d.draw_image(ivec4{150, 80, 80, 40}, fitted, false);  // fitted: 40 x 40, centred
    };
    auto p = read("images");
    EXPECT_EQ(p->ink_box({0, 0, 90, 75}, white), (ivec4{5, 5, 64, 64}));
    EXPECT_EQ(p->ink_box({90, 0, 60, 75}, white), (ivec4{100, 5, 32, 32}));
    EXPECT_EQ(p->ink_box({145, 75, 95, 85}, white), (ivec4{170, 80, 40, 40}));
}

TEST_F(CocoaDrawer, SourceRectsCountFromThePicturesTopEdge) {
    // A sprite of two frames stacked top to bottom: red above blue.
    std::vector<std::uint8_t> pixels(20 * 40 * 4);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = &pixels[(y * 20 + x) * 4];
            p[0] = y < 20 ? 255 : 0;
            p[1] = 0;
            p[2] = y < 20 ? 0 : 255;
            p[3] = 255;
        }
    }
    const std::vector<std::uint8_t> png = encode_png(20, 40, true, pixels.data());
    bitmap sprite;
    ASSERT_TRUE(sprite.load_image(png.data(), png.size(), 1.0f));
    paint = [&](ui::drawer& d) {
        d.draw_image(_vec2<int>{10, 10}, sprite, ivec4{0, 0, 20, 20});
        d.draw_image(_vec2<int>{50, 10}, sprite, ivec4{0, 20, 20, 20});
    };
    auto p = read("sprite");
    EXPECT_EQ(p->count_near({10, 10, 20, 20}, {255, 0, 0, 255}), 400);
    EXPECT_EQ(p->count_near({50, 10, 20, 20}, {0, 0, 255, 255}), 400);
    EXPECT_EQ(p->ink_box({0, 0, 240, 60}, white), (ivec4{10, 10, 60, 20}));
}

TEST_F(CocoaDrawer, BytesThatAreNoImageLeaveTheBitmapAsItWas) {
    const std::vector<std::uint8_t> png = solid_png(8, 4, 0, 0, 0);
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    bitmap b;
    EXPECT_FALSE(b.load_image(junk, sizeof junk, 1.0f));
    EXPECT_FALSE(b.is_loaded());
    ASSERT_TRUE(b.load_image(png.data(), png.size(), 1.0f));
    EXPECT_FALSE(b.load_image(junk, sizeof junk, 1.0f));
    EXPECT_TRUE(b.is_loaded());
    EXPECT_EQ(b.get_size(), (_vec2<int>{8, 4}));
    b.unload();
    EXPECT_FALSE(b.is_loaded());
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
