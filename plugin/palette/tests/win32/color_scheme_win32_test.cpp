// A window painted in each colour scheme by the Win32 backend, read back from the screen.
// Each run leaves "color_scheme_dark.png" and "color_scheme_light.png" in the working folder
// for a look at what the screen showed.

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/input_box.h"
#include "plugin/palette/apply_color_scheme.h"
#include "plugin/palette/effects_color_scheme.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;

std::uint32_t grey(int v) { return static_cast<std::uint32_t>(v) * 0x010101u; }

// A window standing in for the palette: a root filled with its "default_back_color", the
// screenshot button, the search box and the shortcuts bar.
class SchemeWindow : public platform_test {
protected:
    SchemeWindow() : schemes(quorix::build_color_schemes()), switcher(schemes) {
        SetCursorPos(0, 0);  // nothing hovered
        win = make_window({200, 200, 240, 120}, style_popup);
        widget& root = win->root();
        event_manager::instance()->add_event(&root, &painter, event_type::draw, [this](const event_info&) {
            ui::drawer& d = *win->drawer();
            d.set_brush_color(win->root().theme().get_style<vec4>("default_back_color"));
            d.draw_rect({0, 0, 240, 120});
        });
        camera.create(root, {10, 10, 28, 28});
        search.create(root, {60, 10, 170, 24});
        shortcuts.create(root, {0, 80, 240, 40});
        widgets.root = &root;
        widgets.toolbar[quorix::PaletteSchemeWidgets::screenshot] = &camera;
        widgets.search_box = &search;
        widgets.shortcuts_bar = &shortcuts;
    }
    ~SchemeWindow() override { theme::plugin_map.clear(); }

    // The screen once the root shows `back` at (220, 60).
    screen_capture shoot(const EffectsColorScheme& s, const char* file) {
        GetWindowRect(hwnd(*win), &rect);
        const std::uint32_t back = rgb_of(s.window_back_color);
        screen_capture shot =
            capture_when(rect, [&](const screen_capture& c) { return close_to(c.at(420, 260), back); });
        save_png(shot, rect, file);
        return shot;
    }

    std::vector<EffectsColorScheme> schemes;
    quorix::ColorSchemeSwitch switcher;
    std::unique_ptr<window> win;
    event_object painter;
    generic_button camera;
    input_box search;
    generic_panel shortcuts;
    quorix::PaletteSchemeWidgets widgets;
    RECT rect{};
};

using SchemeWindowOnDesktop = SchemeWindow;

TEST_F(SchemeWindowOnDesktop, PaintsInTheDarkSchemeThenTheLight) {
    ASSERT_TRUE(switcher.apply(0, true, widgets));
    win->show(true);
    {
        const EffectsColorScheme& s = schemes[0];
        const screen_capture shot = shoot(s, "color_scheme_dark.png");
        EXPECT_TRUE(close_to(shot.at(420, 260), rgb_of(s.window_back_color)));     // the root
        EXPECT_TRUE(close_to(shot.at(420, 300), rgb_of(s.shortcuts_back_color)));  // the shortcuts bar
        EXPECT_TRUE(close_to(shot.at(380, 213), rgb_of(s.input_back_color)));      // inside the search box
        EXPECT_TRUE(close_to(shot.at(217, 224), grey(0xA6)));                      // the camera's body, normal frame
        EXPECT_TRUE(close_to(shot.at(224, 225), grey(0xA6)));                      // the lens's dot
        EXPECT_FALSE(close_to(shot.at(224, 229), grey(0xA6)));                     // the gap around it
    }

    ASSERT_TRUE(switcher.apply(1, false, widgets));
    {
        const EffectsColorScheme& s = schemes[1];
        const screen_capture shot = shoot(s, "color_scheme_light.png");
        EXPECT_TRUE(close_to(shot.at(420, 260), rgb_of(s.window_back_color)));
        EXPECT_TRUE(close_to(shot.at(420, 300), rgb_of(s.shortcuts_back_color)));
        EXPECT_TRUE(close_to(shot.at(380, 213), rgb_of(s.input_back_color)));
        EXPECT_TRUE(close_to(shot.at(217, 224), grey(0x5A)));  // the Light picture, normal frame
    }
}

// A hovered toolbar button shows its hover frame and no border: the process-wide styles take
// the toolkit's white hover frame away.
TEST_F(SchemeWindowOnDesktop, HoveredButtonShowsItsHoverFrameWithoutABorder) {
    ASSERT_TRUE(switcher.apply(0, true, widgets));
    win->show(true);
    shoot(schemes[0], "color_scheme_dark.png");
    point_at(*win, 24, 24);
    // The move the pointer made, in case the system has not sent it yet.
    PostMessageW(hwnd(*win), WM_MOUSEMOVE, 0, MAKELPARAM(24, 24));
    const screen_capture shot =
        capture_when(rect, [](const screen_capture& c) { return close_to(c.at(217, 224), grey(0xFF)); });
    EXPECT_TRUE(close_to(shot.at(217, 224), grey(0xFF)));  // hover frame of the picture
    const std::uint32_t edge = shot.at(210, 220);          // the button's left edge
    EXPECT_FALSE(close_to(edge, grey(0xFF)));
    save_png(shot, rect, "color_scheme_dark_hover.png");
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
