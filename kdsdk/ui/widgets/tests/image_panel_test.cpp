/*
 * Drives an image_panel with synthetic mouse input and direct writes to its zoom and offset, then
 * checks the zoom, the drawn rectangle and the value_changed reports that result. A test calls
 * make() first: it creates the panel, loads a picture if asked, subscribes to the reports and lays
 * out the view. After a program write the test has to call update_view(), which clamps the zoom
 * and recomputes the placement, while wheel and drag do that themselves and also add an entry to
 * views.
 */
#include "kdsdk/ui/widgets/image_panel.h"

#include <array>

#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/widgets/tests/widget_fixture.h"

namespace kdsdk::ui::testing {
namespace {

// A 400 x 400 panel filling the window, with a 1000 x 500 picture.
class ImagePanelTest : public widget_test {
protected:
    void make(int iw = 1000, int ih = 500, bool load = true) {
        panel.set_name("view");
        panel.create(win->root(), {0, 0, 400, 400});
        if (load) {
            // Encoding the large picture is slow under the sanitizers: once per process.
            static const auto large = frames_png(1000, 500, 1);
            const auto png = iw == 1000 && ih == 500 ? large : frames_png(iw, ih, 1);
            ASSERT_TRUE(panel.image().load_image(png.data(), png.size(), 1.0f));
            panel.image_size = panel.image().get_size();
        }
        // Subscribed before the first update_view(), so a report caused by a program change would
        // show up in views. The event carries an address, and the four floats behind it are copied
        // out during the callback.
        event_manager::instance()->add_event(&panel, &rec, event_type::value_changed, [this](const event_info& e) {
            const float* v = reinterpret_cast<const float*>(static_cast<std::uintptr_t>(e.parameter));
            views.push_back({v[0], v[1], v[2], v[3]});
        });
        panel.update_view();
    }
    ivec4 shown() const {
        return {panel.draw_position().x, panel.draw_position().y, panel.displayed_size().x, panel.displayed_size().y};
    }

    image_panel panel;
    recorder rec;
    std::vector<std::array<float, 4>> views;
};

TEST_F(ImagePanelTest, FitsTheImageAndCentresTheShortAxis) {
    make();
    // Fit is the smaller of 400/1000 and 400/500, so 0.4. The height becomes 500 * 0.4 = 200,
    // which leaves (400 - 200) / 2 = 100 above it.
    EXPECT_FLOAT_EQ(panel.zoom, 0.4f);
    EXPECT_EQ(shown(), (ivec4{0, 100, 400, 200}));
    const auto calls = paint("view");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("rect 0 0 400 400 ", 0), 0u);
    EXPECT_EQ(calls[1], "image 0 100 400 200");
    EXPECT_TRUE(views.empty());  // a program change is not reported
}

TEST_F(ImagePanelTest, WheelZoomsAroundTheMouse) {
    make();
    wheel({200, 200}, 60.0);
    EXPECT_NEAR(panel.zoom, 0.44f, 1e-6);
    EXPECT_EQ(shown(), (ivec4{-20, 90, 440, 220}));
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0][0], 0.0f);
    EXPECT_EQ(views[0][1], 0.0f);
    EXPECT_NEAR(views[0][2], 0.44f, 1e-6);
    EXPECT_EQ(views[0][3], 0.0f);

    // Off centre: the image point under the mouse stays under it.
    panel.zoom = 2.0f;
    panel.offset = {0, 0};
    panel.update_view();
    const _vec2<int> m{100, 150};
    const ivec4 before = shown();
    const double u = (m.x - before.x) / static_cast<double>(before.w),
                 v = (m.y - before.y) / static_cast<double>(before.h);
    wheel(m, 60.0);
    const ivec4 after = shown();
    EXPECT_NEAR(after.x + u * after.w, m.x, 1.0);
    EXPECT_NEAR(after.y + v * after.h, m.y, 1.0);
}

TEST_F(ImagePanelTest, WheelBackAtFitStaysAtFit) {
    make();
    // The zoom cannot drop below fit, yet this turn is still reported: it is the one entry counted
    // at the end.
    wheel({50, 150}, -60.0);
    EXPECT_FLOAT_EQ(panel.zoom, 0.4f);
    EXPECT_EQ(shown(), (ivec4{0, 100, 400, 200}));
    EXPECT_EQ(panel.offset, (_vec2<int>{0, 0}));
    wheel({50, 150}, 0.0);  // no distance: nothing, not even a report
    EXPECT_EQ(views.size(), 1u);
}

TEST_F(ImagePanelTest, DragPansUntilAnEdgeMeetsThePanel) {
    make();
    panel.zoom = 1.0f;
    panel.update_view();
    EXPECT_EQ(shown(), (ivec4{-300, -50, 1000, 500}));
    down({200, 200});
    EXPECT_TRUE(panel.is_dragging());
    EXPECT_EQ(mouse::get_captured_widget(), &panel);
    move({250, 210});
    EXPECT_EQ(shown(), (ivec4{-250, -40, 1000, 500}));
    // The offset is measured from the centred position, here (-300, -50), so an offset of (300,
    // 50) puts the corner at (0, 0).
    move({800, 900});  // far right and down: the left and top edges stop at 0
    EXPECT_EQ(shown(), (ivec4{0, 0, 1000, 500}));
    EXPECT_EQ(panel.offset, (_vec2<int>{300, 50}));
    // The opposite limit is panel size minus picture size: 400 - 1000 = -600 and 400 - 500 = -100.
    move({-900, -900});
    EXPECT_EQ(shown(), (ivec4{-600, -100, 1000, 500}));
    up({-900, -900});
    EXPECT_FALSE(panel.is_dragging());
    EXPECT_EQ(mouse::get_captured_widget(), nullptr);
    EXPECT_EQ(views.size(), 3u);
}

TEST_F(ImagePanelTest, ZoomStopsAtSixtyFourTimesTheImage) {
    make(100, 50);
    for (int i = 0; i < 400; ++i) wheel({123, 201}, 60.0);
    EXPECT_FLOAT_EQ(panel.zoom, image_panel::max_zoom);
    EXPECT_EQ(panel.displayed_size(), (_vec2<int>{6400, 3200}));
    // Set by the program beyond the cap: clamped as well.
    panel.zoom = 1e30f;
    panel.update_view();
    EXPECT_FLOAT_EQ(panel.zoom, image_panel::max_zoom);
}

TEST_F(ImagePanelTest, TinyImageMayFitAboveTheCap) {
    make(2, 2);
    // Fit is 400 / 2 = 200, above the cap of 64. Fit wins, and zooming in further has no effect.
    EXPECT_FLOAT_EQ(panel.zoom, 200.0f);
    EXPECT_EQ(shown(), (ivec4{0, 0, 400, 400}));
    wheel({200, 200}, 60.0);
    EXPECT_FLOAT_EQ(panel.zoom, 200.0f);
}

TEST_F(ImagePanelTest, WithoutAnImageOnlyTheBackgroundIsDrawn) {
    make(0, 0, false);
    EXPECT_EQ(panel.zoom, 0.0f);
    const auto calls = paint("view");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("rect 0 0 400 400 ", 0), 0u);
    wheel({200, 200}, 60.0);
    EXPECT_TRUE(views.empty());
}

TEST_F(ImagePanelTest, ResizeRefitsAndTheBackgroundKeyRepaints) {
    make();
    panel.set_rect({0, 0, 200, 400});
    EXPECT_FLOAT_EQ(panel.zoom, 0.4f);  // the zoom never falls below fit, but stays above it
    EXPECT_EQ(shown(), (ivec4{-100, 100, 400, 200}));
    // A zoom of 0 is raised to the new fit, 200 / 1000 = 0.2, giving 200 x 100 centred at y = 150.
    panel.zoom = 0;
    panel.update_view();
    EXPECT_EQ(shown(), (ivec4{0, 150, 200, 100}));
    // Emptied first, so that an update found afterwards can come only from the style change.
    native(*win).clear_pending_updates();
    panel.theme().set_style("default_back_color", vec4{0, 0, 1, 1});
    EXPECT_FALSE(native(*win).pending_updates().empty());
}

}  // namespace
}  // namespace kdsdk::ui::testing
