// The favourites list drawn by the Win32 backend and read back from the screen: a row and a
// hovered row with their column line, then a real drag with the half-transparent copy and the
// drop marker. Each run leaves "preference_rows.png" and "preference_drag.png" in the working
// folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "plugin/palette/effects_color_scheme.h"
#include "plugin/preferences/preferences_effects_scroll_panel.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::PreferencesEffectDrag;
using quorix::PreferencesEffectsScrollPanel;

EffectEntry entry(std::string name) {
    EffectEntry e;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    return e;
}

// A 500 x 360 window at (200, 150) with the favourites list at (10, 20, 480, 300): rows 462
// wide at client y 20, 50, 80, "New +" at 110.
class PreferenceListsOnWin32 : public platform_test {
protected:
    PreferenceListsOnWin32() : schemes(quorix::build_color_schemes()) {
        SetCursorPos(0, 0);
        catalogue = {entry("Gaussian Blur"), entry("Glow"), entry("Drop Shadow"), entry("Fade In")};
        for (int i : {0, 1, 2}) entries.push_back({catalogue[i].lower_name, &catalogue[i], nullptr});
        entries[1].key = "shine";
        entries[2].override_effect = &catalogue[3];
        win = make_window({200, 150, 500, 360}, style_popup);
        win->root().theme().set_style("default_back_color", schemes[0].prefs_back_color);
        list = std::make_unique<PreferencesEffectsScrollPanel>(nullptr, &entries, 1, &schemes[0]);
        list->second_column = true;
        list->override_column = true;
        list->create(win->root(), {10, 20, 480, 300});
        win->show(true);
        pump(100);
    }
    ~PreferenceListsOnWin32() override {
        if (GetCapture()) ReleaseCapture();
    }

    // Screen pixel of a client point given in 96-DPI units.
    POINT screen(int x, int y) {
        POINT p{MulDiv(x, native(*win).dpi_x(), 96), MulDiv(y, native(*win).dpi_y(), 96)};
        ClientToScreen(hwnd(*win), &p);
        return p;
    }
    // The cursor to a client point and the move message the system would send.
    void move_to(int x, int y) {
        const POINT s = screen(x, y);
        SetCursorPos(s.x, s.y);
        POINT c = s;
        ScreenToClient(hwnd(*win), &c);
        PostMessageW(hwnd(*win), WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        pump(60);
    }
    void button(UINT message, int x, int y) {
        POINT c = screen(x, y);
        ScreenToClient(hwnd(*win), &c);
        PostMessageW(hwnd(*win), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(c.x, c.y));
        pump(60);
    }
    RECT window_rect() {
        RECT r{};
        GetWindowRect(hwnd(*win), &r);
        return r;
    }

    std::vector<quorix::EffectsColorScheme> schemes;
    std::vector<EffectEntry> catalogue;
    std::vector<EffectListEntry> entries;
    std::unique_ptr<window> win;
    std::unique_ptr<PreferencesEffectsScrollPanel> list;
};

using PreferenceListsOnDesktop = PreferenceListsOnWin32;

TEST_F(PreferenceListsOnDesktop, ARowAndAHoveredRowWithTheirColumns) {
    const quorix::EffectsColorScheme& dark = schemes[0];
    move_to(10 + 100, 50 + 15);  // over the second row's name
    const POINT plain = screen(10 + 150, 20 + 3), lit = screen(10 + 150, 50 + 3);
    const screen_capture shot = capture_when(window_rect(), [&](const screen_capture& c) {
        return looks_like(c.at(lit.x, lit.y), rgb_over(dark.prefs_row_hover_color));
    });
    save_png(shot, window_rect(), "preference_rows.png");
    EXPECT_TRUE(looks_like(shot.at(plain.x, plain.y), rgb_over(dark.prefs_row_back_color)));
    EXPECT_TRUE(looks_like(shot.at(lit.x, lit.y), rgb_over(dark.prefs_row_hover_color)));
    // Texts: the first row's name in the row colour, the hovered row's name and alias in white.
    auto box = [&](int x, int y, int w, int h) {
        const POINT a = screen(x, y), b = screen(x + w, y + h);
        return RECT{a.x, a.y, b.x, b.y};
    };
    EXPECT_LT(closest(shot, box(15, 20, 150, 30), rgb_over(dark.row_text_color)), 40);
    EXPECT_LT(closest(shot, box(15, 50, 150, 30), 0xFFFFFF), 40);
    EXPECT_LT(closest(shot, box(10 + 214, 50, 66, 30), 0xFFFFFF), 40);  // "shine"
    // The column lines run down the empty part of the list under "New +".
    const POINT override_line = screen(10 + 462 - 152, 200), alias_line = screen(10 + 462 - 152 - 102, 200);
    auto line_at = [&](POINT p) {
        return closest(shot, RECT{p.x - 1, p.y, p.x + 2, p.y + 1}, rgb_over(dark.prefs_column_line_color));
    };
    EXPECT_LE(line_at(override_line), 8);
    EXPECT_LE(line_at(alias_line), 8);
    const POINT between = screen(10 + 100, 200);
    EXPECT_TRUE(looks_like(shot.at(between.x, between.y), rgb_over(dark.prefs_list_back_color)));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferenceListsOnDesktop, ADragShowsTheCopyAndTheMarkerThenMovesTheEntry) {
    // Pressed near the first row's bottom, so that the copy ends above the marker.
    move_to(60, 48);
    button(WM_LBUTTONDOWN, 60, 48);
    move_to(60, 58);   // past the threshold: the copy shows
    move_to(60, 103);  // lower half of the last row: the drop goes after it
    ASSERT_TRUE(list->drag_running());
    HWND copy = hwnd(list->drag_image), marker = hwnd(list->marker);
    ASSERT_TRUE(IsWindowVisible(copy));
    ASSERT_TRUE(IsWindowVisible(marker));
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(copy, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, PreferencesEffectDrag::alpha);
    EXPECT_TRUE(flags & LWA_ALPHA);

    RECT copy_rect{}, marker_rect{};
    GetWindowRect(copy, &copy_rect);
    GetWindowRect(marker, &marker_rect);
    // The copy moved with the cursor, 55 units down from the first row; the marker sits 2
    // units above the last row's bottom, as wide as the row.
    const POINT row0 = screen(10, 20);
    EXPECT_EQ(copy_rect.left, row0.x);
    EXPECT_EQ(copy_rect.top, screen(10, 20 + 55).y);
    EXPECT_EQ(marker_rect.top, screen(10, 108).y);
    EXPECT_EQ(marker_rect.bottom - marker_rect.top, MulDiv(4, native(*win).dpi_y(), 96));
    EXPECT_EQ(marker_rect.right - marker_rect.left, MulDiv(462, native(*win).dpi_x(), 96));

    RECT whole = window_rect();
    whole.bottom += 60;
    // The copy is blended over what it covers where the system blends windows, opaque where
    // it does not: either way it shows its own blue, not the list beneath.
    const POINT in_copy{copy_rect.left + 150, copy_rect.top + 4};
    const std::uint32_t beneath = rgb_over(schemes[0].prefs_row_back_color);
    const std::uint32_t opaque = rgb_over(PreferencesEffectDrag::back_color);
    const quorix::EffectsColorScheme& dark = schemes[0];
    const vec4 half{PreferencesEffectDrag::back_color.r, PreferencesEffectDrag::back_color.g,
                    PreferencesEffectDrag::back_color.b, 127.0f / 255.0f};
    const std::uint32_t blended = rgb_over(half, dark.prefs_row_back_color);
    const POINT in_marker{marker_rect.left + 100, marker_rect.top + 1};
    const screen_capture shot = capture_when(whole, [&](const screen_capture& c) {
        const std::uint32_t got = c.at(in_copy.x, in_copy.y);
        return (looks_like(got, opaque, 6) || looks_like(got, blended, 6)) &&
               looks_like(c.at(in_marker.x, in_marker.y), rgb_over(PreferencesEffectsScrollPanel::marker_color));
    });
    save_png(shot, whole, "preference_drag.png");
    const std::uint32_t got = shot.at(in_copy.x, in_copy.y);
    EXPECT_TRUE(looks_like(got, opaque, 6) || looks_like(got, blended, 6)) << std::hex << got;
    EXPECT_FALSE(looks_like(got, beneath, 6));
    EXPECT_TRUE(looks_like(shot.at(in_marker.x, in_marker.y), rgb_over(PreferencesEffectsScrollPanel::marker_color)));
    // The copy carries the row's name in white.
    const RECT name{copy_rect.left + 5, copy_rect.top, copy_rect.left + 150, copy_rect.bottom};
    EXPECT_LT(closest(shot, name, 0xFFFFFF), 60);

    button(WM_LBUTTONUP, 60, 103);
    EXPECT_FALSE(IsWindowVisible(copy));
    EXPECT_FALSE(IsWindowVisible(marker));
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].effect->name, "Gaussian Blur");
    EXPECT_EQ(entries[0].key, "shine");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
