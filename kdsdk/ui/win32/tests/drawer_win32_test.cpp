// The Direct2D drawer, drawing into WIC bitmaps whose pixels are read back: fills, frames,
// lines, gradients, the drop shadow, coloured text runs, clipping and images; DirectWrite
// measuring and caret positions; recovery from a lost device.
//
// Wine draws dotted and dashed strokes solid and lays out text with other fonts than Windows,
// so no test looks at dash patterns or exact text metrics.

#include <d2d1.h>

#include <algorithm>

#include "kdsdk/ui/win32/bitmap_win32.h"
#include "win32_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

bool lit(const pixel& p) { return p.a > 0; }
bool is_red(const pixel& p) { return p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0; }

class Drawer : public ::testing::Test {};

TEST_F(Drawer, FillsExactlyTheRect) {
    canvas c(64, 64);
    c.paint([](win32_drawer& d) {
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({10, 10, 20, 20});
    });
    EXPECT_TRUE(is_red(c.at(10, 10)));
    EXPECT_TRUE(is_red(c.at(29, 29)));
    EXPECT_FALSE(lit(c.at(9, 10)));
    EXPECT_FALSE(lit(c.at(30, 29)));
    EXPECT_FALSE(lit(c.at(29, 30)));
}

TEST_F(Drawer, OneUnitFrameLightsTheOutermostRing) {
    canvas c(128, 80);
    c.paint([](win32_drawer& d) {
        d.set_pen_color({1, 0, 0, 1}, 1.0f);
        d.set_pen_style(pen_style_solid, draw_aliased);
        d.draw_rect_border({10, 10, 100, 50});
    });
    for (auto [x, y] : {std::pair{10, 10}, {109, 59}, {10, 35}, {60, 10}, {109, 35}, {60, 59}, {109, 10}}) {
        EXPECT_TRUE(is_red(c.at(x, y))) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{11, 11}, {60, 35}, {9, 10}, {110, 59}, {60, 60}, {108, 58}}) {
        EXPECT_FALSE(lit(c.at(x, y))) << x << "," << y;
    }
}

TEST_F(Drawer, LinesSitOnPixelRowsByPenWidth) {
    canvas c(32, 32);
    c.paint([](win32_drawer& d) {
        d.set_pen_style(pen_style_solid, draw_aliased);
        d.set_pen_color({1, 0, 0, 1}, 2.0f);
        d.draw_line({0, 5}, {10, 5});
        d.set_pen_color({1, 0, 0, 1}, 1.0f);
        d.draw_line({0, 20}, {10, 20});
    });
    // A 2-unit line through y = 5 covers rows 4 and 5; a 1-unit line through 20.5 row 20.
    EXPECT_TRUE(is_red(c.at(5, 4)));
    EXPECT_TRUE(is_red(c.at(5, 5)));
    EXPECT_FALSE(lit(c.at(5, 3)));
    EXPECT_FALSE(lit(c.at(5, 6)));
    EXPECT_TRUE(is_red(c.at(5, 20)));
    EXPECT_FALSE(lit(c.at(5, 19)));
    EXPECT_FALSE(lit(c.at(5, 21)));
}

TEST_F(Drawer, GradientRunsFromTopToBottomColour) {
    canvas c(16, 100);
    c.paint([](win32_drawer& d) { d.draw_gradient({0, 0, 16, 100}, {1, 0, 0, 1}, {0, 0, 1, 1}); });
    const pixel top = c.at(8, 0), middle = c.at(8, 50), bottom = c.at(8, 99);
    EXPECT_GE(top.r, 245);
    EXPECT_LE(top.b, 10);
    EXPECT_GE(bottom.b, 245);
    EXPECT_LE(bottom.r, 10);
    EXPECT_GT(middle.r, 60);
    EXPECT_GT(middle.b, 60);
    EXPECT_EQ(middle.a, 255);
    int previous = 256;
    for (int y = 0; y < 100; y += 9) {
        EXPECT_LE(c.at(8, y).r, previous) << y;
        previous = c.at(8, y).r;
    }
}

TEST_F(Drawer, ShadowIsOpaqueInsideAndClearOutside) {
    canvas c(160, 110);
    c.paint([](win32_drawer& d) { d.draw_shadow({30, 30, 100, 50}, {0, 0}, 20); });
    // Covers (16, 16)-(144, 94); opaque inside (36, 36)-(124, 74).
    for (auto [x, y] : {std::pair{36, 36}, {123, 73}, {80, 55}, {36, 73}, {123, 36}}) {
        const pixel p = c.at(x, y);
        EXPECT_EQ(p.a, 255) << x << "," << y;
        EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{15, 55}, {144, 55}, {80, 15}, {80, 94}, {15, 15}, {150, 100}}) {
        EXPECT_EQ(c.at(x, y).a, 0) << x << "," << y;
    }
    // Fading out across the left band and towards a corner.
    const int a20 = c.at(20, 55).a, a28 = c.at(28, 55).a, a34 = c.at(34, 55).a;
    EXPECT_LT(a20, a28);
    EXPECT_LT(a28, a34);
    EXPECT_GT(a20, 0);
    EXPECT_LT(c.at(20, 20).a, c.at(30, 30).a);
    // The offset moves the whole shadow.
    canvas moved(160, 110);
    moved.paint([](win32_drawer& d) { d.draw_shadow({30, 30, 100, 50}, {10, 5}, 20); });
    EXPECT_EQ(moved.at(133, 78).a, 255);
    EXPECT_EQ(moved.at(20, 55).a, 0);
}

// Pixels of a text drawn white, with the characters of one range in another colour.
struct ink {
    int white = 0;
    int red = 0;
};
ink ink_in(const canvas& c, int x0, int x1) {
    ink n;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const pixel p = c.at(x, y);
            if (p.a < 200) continue;
            if (p.r > 200 && p.g > 200 && p.b > 200) ++n.white;
            if (p.r > 200 && p.g < 60 && p.b < 60) ++n.red;
        }
    }
    return n;
}

TEST_F(Drawer, TextRangeInItsOwnColour) {
    canvas c(320, 60);
    c.paint([](win32_drawer& d) {
        d.set_text_font("Verdana", 28.0f, font_weight_bold, font_style_normal, false, draw_aliased);
        d.set_text_format(text_align_left, text_valign_top);
        d.set_text_color({1, 1, 1, 1});
        text_full_format red;
        red.range_start = 5;
        red.range_length = 4;
        red.color = {1, 0, 0, 1};
        red.size = 28.0f;
        red.weight = font_weight_bold;
        text_full_format keeps;  // a clear colour keeps the text colour
        keeps.range_start = 0;
        keeps.range_length = 4;
        keeps.size = 28.0f;
        keeps.weight = font_weight_bold;
        d.draw_text({0, 0, 320, 60}, "HHHH HHHH", {red, keeps});
    });
    // Find where the gap between the two words is: the first column after ink that has none.
    int first_ink = -1, gap = -1;
    for (int x = 0; x < c.width() && gap < 0; ++x) {
        bool any = false;
        for (int y = 0; y < c.height(); ++y) any = any || c.at(x, y).a > 0;
        if (any && first_ink < 0) first_ink = x;
        if (!any && first_ink >= 0) {
            // A gap of several columns is the space between the words.
            bool wide = true;
            for (int k = 0; k < 6 && wide; ++k) {
                for (int y = 0; y < c.height(); ++y) wide = wide && c.at(x + k, y).a == 0;
            }
            if (wide) gap = x;
        }
    }
    ASSERT_GE(first_ink, 0);
    ASSERT_GT(gap, first_ink);
    const ink left = ink_in(c, 0, gap), right = ink_in(c, gap, c.width());
    EXPECT_GT(left.white, 50);
    EXPECT_EQ(left.red, 0);
    EXPECT_GT(right.red, 50);
    EXPECT_EQ(right.white, 0);
}

// The columns holding ink, as [first, last]; -1 when none.
std::pair<int, int> ink_columns(const canvas& c) {
    int first = -1, last = -1;
    for (int x = 0; x < c.width(); ++x) {
        for (int y = 0; y < c.height(); ++y) {
            if (c.at(x, y).a > 0) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
std::pair<int, int> ink_rows(const canvas& c) {
    int first = -1, last = -1;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.at(x, y).a > 0) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(Drawer, TextAlignment) {
    auto draw = [](text_align a, text_valign v) {
        auto c = std::make_unique<canvas>(200, 100);
        c->paint([&](win32_drawer& d) {
            d.set_text_font("Verdana", 20.0f, font_weight_normal, font_style_normal, false, draw_aliased);
            d.set_text_format(a, v);
            d.draw_text({0, 0, 200, 100}, "MM", {});
        });
        return c;
    };
    const auto left = draw(text_align_left, text_valign_top);
    const auto centre = draw(text_align_center, text_valign_center);
    const auto right = draw(text_align_right, text_valign_bottom);
    EXPECT_LT(ink_columns(*left).first, 10);
    EXPECT_LT(ink_rows(*left).first, 15);
    const auto [cl, cr] = ink_columns(*centre);
    EXPECT_NEAR((cl + cr) / 2.0, 100.0, 4.0);
    const auto [ct, cb] = ink_rows(*centre);
    EXPECT_NEAR((ct + cb) / 2.0, 50.0, 6.0);
    EXPECT_GT(ink_columns(*right).second, 190);
    EXPECT_GT(ink_rows(*right).second, 85);
}

TEST_F(Drawer, DrawingIsClippedToTheUpdateRectAndTheWidget) {
    canvas c(80, 80);
    widget inner;
    inner.set_rect({20, 20, 30, 30});
    c.paint_in(inner, {0, 0, 40, 40}, [](win32_drawer& d) {
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({-100, -100, 1000, 1000});
    });
    EXPECT_TRUE(is_red(c.at(20, 20)));
    EXPECT_TRUE(is_red(c.at(39, 39)));
    EXPECT_FALSE(lit(c.at(19, 25)));
    EXPECT_FALSE(lit(c.at(25, 19)));
    EXPECT_FALSE(lit(c.at(40, 30)));  // beyond the update rect, inside the widget
    EXPECT_FALSE(lit(c.at(55, 55)));

    // Coordinates inside a widget start at its corner.
    canvas moved(80, 80);
    moved.paint_in(inner, {0, 0, 80, 80}, [](win32_drawer& d) {
        d.set_brush_color({1, 0, 0, 1});
        d.draw_rect({0, 0, 2, 2});
    });
    EXPECT_TRUE(is_red(moved.at(20, 20)));
    EXPECT_TRUE(is_red(moved.at(21, 21)));
    EXPECT_FALSE(lit(moved.at(22, 22)));
    EXPECT_FALSE(lit(moved.at(0, 0)));
}

TEST_F(Drawer, ClippedTextStaysInsideTheClip) {
    canvas c(200, 40);
    c.paint([](win32_drawer& d) {
        d.set_text_font("Verdana", 20.0f, font_weight_normal, font_style_normal, false, draw_aliased);
        d.set_text_format(text_align_left, text_valign_center);
        d.draw_text_clipped({0, 0, 200, 40}, {0, 0, 30, 40}, "MMMMMMMM");
    });
    const auto [first, last] = ink_columns(c);
    EXPECT_GE(first, 0);
    EXPECT_LE(last, 29);
    EXPECT_GE(last, 20);
}

TEST_F(Drawer, MeasuringCountsTrailingSpacesAndWraps) {
    canvas c(8, 8);
    win32_drawer& d = c.drawer();
    d.set_text_font("Verdana", 12.0f, font_weight_normal, font_style_normal, false, draw_aliased);
    const _vec2<int> ab = d.calc_text_size("ab", {0, 0}, {});
    const _vec2<int> ab_space = d.calc_text_size("ab ", {0, 0}, {});
    EXPECT_GT(ab.x, 1);
    EXPECT_GT(ab.y, 1);
    EXPECT_GT(ab_space.x, ab.x);
    const std::string sentence = "a long sentence that cannot fit into fifty units";
    const _vec2<int> one_line = d.calc_text_size(sentence, {0, 0}, {});
    const _vec2<int> wrapped = d.calc_text_size(sentence, {50, 0}, {});
    EXPECT_GT(one_line.x, 100);
    EXPECT_EQ(one_line.y, ab.y);
    EXPECT_LE(wrapped.x, 51 + 30);  // a single word may still be wider than the limit
    EXPECT_GE(wrapped.y, 3 * (ab.y - 1));
    EXPECT_EQ(d.calc_text_size("", {0, 0}, {}), (_vec2<int>{0, 0}));
    // A larger font in a range makes the text larger.
    text_full_format big;
    big.range_start = 0;
    big.range_length = 2;
    big.size = 24.0f;
    const _vec2<int> ab_big = d.calc_text_size("ab", {0, 0}, {big});
    EXPECT_GT(ab_big.x, ab.x);
    EXPECT_GT(ab_big.y, ab.y);
}

TEST_F(Drawer, CaretPositionsFollowUtf16UnitsAndClusters) {
    canvas c(8, 8);
    win32_drawer& d = c.drawer();
    d.set_text_font("Verdana", 12.0f, font_weight_normal, font_style_normal, false, draw_aliased);
    const std::vector<float> plain = d.get_caret_positions("abc");
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0], 0.0f);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GT(plain[i], 0.0f) << i;

    // U+1F600 is two UTF-16 units: its second unit has no width of its own.
    const std::vector<float> pair = d.get_caret_positions(
        "a\xF0\x9F\x98\x80"
        "b");
    ASSERT_EQ(pair.size(), 5u);
    EXPECT_GT(pair[1], 0.0f);
    EXPECT_GT(pair[2], 0.0f);
    EXPECT_EQ(pair[3], 0.0f);
    EXPECT_GT(pair[4], 0.0f);

    // A combining accent joins the letter before it.
    const std::vector<float> combined = d.get_caret_positions("e\xCC\x81x");
    ASSERT_EQ(combined.size(), 4u);
    EXPECT_GT(combined[1], 0.0f);
    EXPECT_EQ(combined[2], 0.0f);
    EXPECT_GT(combined[3], 0.0f);

    EXPECT_EQ(d.get_caret_positions(""), std::vector<float>{0.0f});
}

// A premultiplied bitmap of one colour (B, G, R, A in memory order); a scale other than 1
// goes through PNG bytes, the only way a bitmap takes a scale.
std::unique_ptr<win32_bitmap> solid(_vec2<int> size, std::uint32_t bgra, float scale = 1.0f) {
    auto b = std::make_unique<win32_bitmap>();
    b->create(size, image_format_jpeg);
    const pixel_lock lock = b->lock_pixels();
    for (int y = 0; y < lock.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(lock.data + static_cast<std::size_t>(y) * lock.stride);
        std::fill(row, row + lock.width, bgra);
    }
    b->unlock_pixels(lock);
    if (scale != 1.0f) {
        const std::vector<std::uint8_t> png = b->encode_png_to_memory();
        auto scaled = std::make_unique<win32_bitmap>();
        EXPECT_TRUE(scaled->load_image(png.data(), png.size(), scale));
        return scaled;
    }
    return b;
}

TEST_F(Drawer, ImagesAtNaturalSizeFittedAndFromASource) {
    canvas c(120, 120);
    const auto wide = solid({200, 100}, 0xFF00FF00u);
    const auto sharp = solid({64, 64}, 0xFFFF0000u, 2.0f);
    c.paint([&](win32_drawer& d) {
        d.draw_image({0, 0, 100, 100}, *wide, false);
        d.draw_image(_vec2<int>{100, 0}, *sharp);
    });
    // 200 x 100 fitted into 100 x 100: 100 x 50 at y 25.
    EXPECT_EQ(c.at(50, 25).g, 255);
    EXPECT_EQ(c.at(50, 74).g, 255);
    EXPECT_EQ(c.at(50, 24).a, 0);
    EXPECT_EQ(c.at(50, 75).a, 0);
    // 64 pixels at scale 2 are 32 units.
    EXPECT_EQ(c.at(100, 31).r, 255);
    EXPECT_EQ(c.at(100, 32).a, 0);
    // One device copy per bitmap and drawer.
    EXPECT_EQ(wide->device_bitmap_count(), 1u);
    EXPECT_EQ(c.drawer().bitmap_cache().size(), 2u);

    canvas s(60, 60);
    s.paint([&](win32_drawer& d) {
        d.draw_image({0, 0, 50, 20}, *wide, true);
        d.draw_image(_vec2<int>{0, 30}, *wide, ivec4{10, 10, 20, 10});
    });
    EXPECT_EQ(s.at(49, 19).g, 255);
    EXPECT_EQ(s.at(50, 10).a, 0);
    EXPECT_EQ(s.at(19, 39).g, 255);
    EXPECT_EQ(s.at(20, 35).a, 0);
    EXPECT_EQ(s.at(10, 40).a, 0);
    EXPECT_EQ(wide->device_bitmap_count(), 2u);
}

TEST_F(Drawer, LostDeviceRecreatesTargetAndResources) {
    canvas c(40, 40);
    const auto image = solid({4, 4}, 0xFF00FF00u);
    c.paint([&](win32_drawer& d) {
        d.set_brush_color({1, 0, 0, 1});
        d.draw_image(_vec2<int>{30, 30}, *image);
    });
    ASSERT_EQ(image->device_bitmap_count(), 1u);
    win32_drawer& d = c.drawer();
    d.handle_end_draw_result(static_cast<HRESULT>(D2DERR_RECREATE_TARGET));
    EXPECT_EQ(d.target_generation(), 2);
    ASSERT_NE(d.render_target(), nullptr);
    // Device copies made on the old target are gone, and made again on use.
    EXPECT_EQ(image->device_bitmap_count(), 0u);
    EXPECT_EQ(d.bitmap_cache().target(), d.render_target());
    // The brush keeps its colour on the new target.
    c.paint([&](win32_drawer& dd) {
        dd.draw_rect({0, 0, 10, 10});
        dd.draw_image(_vec2<int>{30, 30}, *image);
    });
    EXPECT_TRUE(is_red(c.at(5, 5)));
    EXPECT_EQ(c.at(31, 31).g, 255);
    EXPECT_EQ(image->device_bitmap_count(), 1u);
    // Other results change nothing.
    d.handle_end_draw_result(S_OK);
    d.handle_end_draw_result(E_FAIL);
    EXPECT_EQ(d.target_generation(), 2);
}

TEST_F(Drawer, DestroyedDrawerReleasesDeviceCopies) {
    const auto image = solid({4, 4}, 0xFF00FF00u);
    {
        canvas c(10, 10);
        c.paint([&](win32_drawer& d) { d.draw_image(_vec2<int>{0, 0}, *image); });
        ASSERT_EQ(image->device_bitmap_count(), 1u);
    }
    EXPECT_EQ(image->device_bitmap_count(), 0u);
}

TEST_F(Drawer, LostDeviceOfAWindowRepaintsIt) {
    platform host;
    window w;
    w.create("lost", {100, 100, 60, 40}, style_popup);
    int draws = 0;
    event_object listener;
    event_manager::instance()->add_event(&w.root(), &listener, event_type::draw, [&](const event_info&) {
        ++draws;
        w.drawer()->set_brush_color({0, 0, 1, 1});
        w.drawer()->draw_rect({0, 0, 60, 40});
    });
    w.show(true);
    pump(100);
    const int first = draws;
    ASSERT_GE(first, 1);
    RECT r{};
    ASSERT_FALSE(GetUpdateRect(static_cast<win32_window&>(w.native()).hwnd(), &r, FALSE));
    auto& d = static_cast<win32_drawer&>(w.drawer()->native());
    d.handle_end_draw_result(static_cast<HRESULT>(D2DERR_RECREATE_TARGET));
    pump(100);
    EXPECT_EQ(d.target_generation(), 2);
    EXPECT_GT(draws, first);
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
