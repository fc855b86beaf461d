// The result list drawn by the Win32 backend and read back from the screen: the highlighted
// effect row, the highlighted preset row and the header dots. Each run leaves
// "result_rows_effect.png" and "result_rows_preset.png" in the working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "plugin/palette/effect_search.h"
#include "plugin/palette/effects_scroll_bar.h"
#include "plugin/palette/result_list.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectEntry;
using quorix::EffectSlot;

EffectEntry entry(std::string name, bool preset) {
    EffectEntry e;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    e.is_preset = preset;
    return e;
}

struct owner : quorix::EffectsPopupInterface {
    void select_slot(EffectSlot* row) override { list->select_slot(row); }
    quorix::EffectResultList* list = nullptr;
};

// The palette's list area alone: a 300 x 200 window at (200, 200) whose view shows the list of
// "blur": "Effects" at 0, rows at 20, 50 and 80, "Presets" at 110, rows at 130 and 160.
class ResultRowsOnWin32 : public platform_test {
protected:
    ResultRowsOnWin32() : schemes(quorix::build_color_schemes()), list(&rows_owner, true), bar(scroll_vertical, false) {
        SetCursorPos(0, 0);  // nothing hovered
        rows_owner.list = &list;
        catalogue = {entry("Gaussian Blur", false), entry("Box Blur", false), entry("Blur Edges", false),
                     entry("Blurry Dream", true), entry("Unblur Text", true)};
        win = make_window({200, 200, 300, 200}, style_popup);
        view.create(win->root(), {0, 0, 280, 200});
        list.create(view, {0, 0, 280, 20});
        bar.create(win->root(), {282, 1, 16, 198});
        bar.set_scroll_panel(&list);
        list.set_scroll_bar(&bar);
    }

    void show(int scheme) {
        view.theme().set_style("default_back_color", schemes[scheme].list_back_color);
        bar.set_colors(schemes[scheme]);
        list.show_results(quorix::search_effects("blur", catalogue, {}, {}), false, {}, &schemes[scheme]);
        win->show(true);
    }

    // The screen once the pixel at (x, y) shows `want`.
    screen_capture shoot(int x, int y, std::uint32_t want, const char* file) {
        GetWindowRect(hwnd(*win), &rect);
        screen_capture shot = capture_when(rect, [&](const screen_capture& c) { return close_to(c.at(x, y), want); });
        save_png(shot, rect, file);
        return shot;
    }

    // Pixels in a band of the window that are nearly white: the text of a highlighted row.
    static int white_pixels(const screen_capture& shot, int top, int bottom) {
        int n = 0;
        for (int y = 200 + top; y < 200 + bottom; ++y) {
            for (int x = 200 + 42; x < 200 + 200; ++x) n += close_to(shot.at(x, y), 0xFFFFFF) ? 1 : 0;
        }
        return n;
    }

    std::vector<quorix::EffectsColorScheme> schemes;
    std::vector<EffectEntry> catalogue;
    owner rows_owner;
    std::unique_ptr<window> win;
    generic_panel view;
    quorix::EffectResultList list;
    quorix::EffectsScrollBar bar;
    RECT rect{};
};

using ResultRowsOnDesktop = ResultRowsOnWin32;

TEST_F(ResultRowsOnDesktop, HighlightedEffectAndPresetRowsAndTheHeaderDots) {
    const quorix::EffectsColorScheme& dark = schemes[0];
    show(0);
    const std::uint32_t effect_lit = rgb_of(EffectSlot::effect_highlight_color);
    const std::uint32_t preset_lit = rgb_of(EffectSlot::preset_highlight_color);
    {
        const screen_capture shot = shoot(200 + 270, 200 + 22, effect_lit, "result_rows_effect.png");
        // The first row, highlighted in the effect colour, with its name in white.
        EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 22), effect_lit));
        EXPECT_GT(white_pixels(shot, 20, 50), 20);
        // The next row in the scheme's row colour, its text not white.
        EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 52), rgb_of(dark.row_back_color)));
        EXPECT_EQ(white_pixels(shot, 50, 80), 0);
        // Both headers: their band and, centred at (22.5, 10.5), the dot in the section's colour.
        EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 3), rgb_of(dark.header_back_color)));
        EXPECT_TRUE(close_to(shot.at(200 + 22, 200 + 10), rgb_of(dark.effects_header_color)));
        EXPECT_TRUE(close_to(shot.at(200 + 22, 200 + 110 + 10), rgb_of(dark.presets_header_color)));
        // Outside the dot's radius the band shows again.
        EXPECT_TRUE(close_to(shot.at(200 + 22, 200 + 15), rgb_of(dark.header_back_color)));
        EXPECT_TRUE(close_to(shot.at(200 + 27, 200 + 10), rgb_of(dark.header_back_color)));
    }

    // Tab: the first preset row lights up in the preset colour, the effect row goes back.
    list.navigate(quorix::nav_key_tab);
    {
        const screen_capture shot = shoot(200 + 270, 200 + 132, preset_lit, "result_rows_preset.png");
        EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 132), preset_lit));
        EXPECT_GT(white_pixels(shot, 130, 160), 20);
        EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 22), rgb_of(dark.row_back_color)));
    }
}

TEST_F(ResultRowsOnDesktop, LightSchemeRowsAndHeadersKeepTheFixedHighlight) {
    const quorix::EffectsColorScheme& light = schemes[1];
    show(1);
    const std::uint32_t effect_lit = rgb_of(EffectSlot::effect_highlight_color);
    const screen_capture shot = shoot(200 + 270, 200 + 22, effect_lit, "result_rows_light.png");
    EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 22), effect_lit));
    EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 52), rgb_of(light.row_back_color)));
    EXPECT_TRUE(close_to(shot.at(200 + 270, 200 + 3), rgb_of(light.header_back_color)));
    EXPECT_TRUE(close_to(shot.at(200 + 22, 200 + 10), rgb_of(light.effects_header_color)));
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
