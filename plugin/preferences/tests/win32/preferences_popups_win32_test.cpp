// The effect picker and the alias popup on the Win32 backend: typed characters and keys posted
// to the real windows, the rows, the search field's frame and icon, the label field and the
// buttons read back from the screen, and the modal results. Each run leaves
// "picker_search_dark.png", "picker_search_light.png", "picker_label.png" and "alias_popup.png"
// in the working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/ui/event_manager.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "plugin/palette/tests/palette_fixture.h"
#include "plugin/preferences/preferences_alias_popup.h"
#include "plugin/preferences/preferences_edit_effect_popup.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EditEffectResult;
using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::EffectsColorScheme;
using quorix::PreferencesAliasPopup;
using quorix::PreferencesEditEffectPopup;

class PreferencesPopupsOnWin32 : public platform_test, public event_object {
protected:
    PreferencesPopupsOnWin32() {
        owner = make_window({100, 100, 700, 500}, style_popup);
        owner->show(true);
        pump(50);
    }
    ~PreferencesPopupsOnWin32() override { event_manager::instance()->remove_events(this); }

    static void type(window& w, const std::string& text) {
        for (char c : text) PostMessageW(hwnd(w), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    }
    static void press(window& w, std::initializer_list<WPARAM> keys) {
        for (WPARAM k : keys) PostMessageW(hwnd(w), WM_KEYDOWN, k, 0);
    }
    // Runs the modal loop over whatever was posted; a loop still running after 3 s ends with -1.
    int run(window& popup) {
        window* raw = &popup;
        event_manager::instance()->add_event(&popup.root(), this, event_type::timer, [raw](const event_info& e) {
            if (e.parameter == 1) raw->end_modal(-1);
        });
        popup.root().add_timer(1, 3000, true);
        const int result = popup.show_modal();
        popup.root().remove_timer(1);
        return result;
    }
    // A part of the client area on the screen given in 96-DPI units.
    static int px(window& w, int units) { return MulDiv(units, native(w).dpi_x(), 96); }
    static POINT at(window& w, const RECT& c, int x, int y) { return {c.left + px(w, x), c.top + px(w, y)}; }
    static RECT inside(window& w, const RECT& c, int x, int y, int width, int height) {
        return {c.left + px(w, x), c.top + px(w, y), c.left + px(w, x + width), c.top + px(w, y + height)};
    }
    static std::uint32_t pixel_at(const screen_capture& shot, POINT p) { return shot.at(p.x, p.y); }

    std::unique_ptr<window> owner;
    std::vector<EffectsColorScheme> schemes = quorix::build_color_schemes();
    std::vector<EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::vector<EffectListEntry> favourites, blacklist;
};

using PreferencesPopupsOnDesktop = PreferencesPopupsOnWin32;

TEST_F(PreferencesPopupsOnDesktop, PickerListsTypedMatchesAndEnterPicksTheHighlightedRow) {
    for (const EffectsColorScheme& s : schemes) {
        PreferencesEditEffectPopup p(*owner, "Set Shortcut", "", "", catalogue, favourites, blacklist, 5, s, false);
        p.center_window();
        p.show(true);
        pump(50);
        // "gl": the effect Glow (highlighted), then the preset Glow under its header.
        type(p, "gl");
        for (ULONGLONG end = GetTickCount64() + 3000; p.get_client_rect().h != 155 && GetTickCount64() < end;) pump(20);
        const RECT c = client_on_screen(p);
        const std::uint32_t back = rgb_over(s.prefs_back_color);
        // The frame's colour is translucent: over the face it fills, and past the field's end
        // over the window's own.
        const std::uint32_t frame = rgb_over(s.button_text_color, s.button_back_color);
        const std::uint32_t frame_outside = rgb_over(s.button_text_color, s.prefs_back_color);
        const std::uint32_t lit = rgb_over(quorix::EffectSlot::effect_highlight_color);
        const POINT first_row = at(p, c, 200, 45 + 20 + 25);
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(pixel_at(sc, first_row), lit) && looks_like(pixel_at(sc, at(p, c, 5, 150)), back);
        });
        save_png(shot, c, s.id == 0 ? "picker_search_dark.png" : "picker_search_light.png");
        EXPECT_EQ(p.get_client_rect().h, 55 + 20 + 30 + 20 + 30) << s.id;
        EXPECT_EQ(c.bottom - c.top, px(p, 155)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 3, 3)), back)) << s.id;
        // The frame around icon and field, its cell's face, the icon inside the cell.
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 9, 22)), frame)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 150, 9)), frame)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 150, 35)), frame)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 290, 22)), frame_outside)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 291, 22)), back)) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 37, 12)), rgb_over(s.button_back_color))) << s.id;
        EXPECT_GT(differing(shot, inside(p, c, 10, 10, 25, 25), rgb_over(s.button_back_color)), 10)
            << s.id << ": the icon";
        // The typed text in the field, in the input text colour.
        EXPECT_LE(closest(shot, inside(p, c, 45, 12, 60, 21), rgb_over(s.input_text_color, s.button_back_color)), 60)
            << s.id;
        // The rows: the first highlighted with white text, the preset row plain with its name.
        EXPECT_TRUE(looks_like(pixel_at(shot, first_row), lit)) << s.id;
        EXPECT_LE(closest(shot, inside(p, c, 52, 67, 60, 26), 0xFFFFFF), 40) << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 200, 45 + 10)), rgb_over(s.header_back_color))) << s.id;
        const POINT preset_row = at(p, c, 200, 45 + 20 + 30 + 20 + 25);
        EXPECT_TRUE(looks_like(pixel_at(shot, preset_row), rgb_over(s.row_back_color))) << s.id;
        EXPECT_LE(closest(shot, inside(p, c, 52, 117, 60, 26), rgb_over(s.row_text_color, s.row_back_color)), 40)
            << s.id;
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 5, 100)), back)) << s.id << ": the margin beside the list";

        // Down to the preset, Enter: the key's character picks it.
        press(p, {VK_DOWN, VK_RETURN});
        EXPECT_EQ(run(p), 1) << s.id;
        EditEffectResult r;
        p.get_result(r);
        EXPECT_EQ(r.result_effect, &qx_palette::named(catalogue, -1)) << s.id;
        EXPECT_EQ(r.result_label, "Glo") << s.id;
        EXPECT_EQ(r.result_index, 5u) << s.id;
        EXPECT_EQ(r.label_only, 0) << s.id;
        EXPECT_FALSE(IsWindowVisible(hwnd(p))) << s.id;
        EXPECT_TRUE(IsWindowEnabled(hwnd(*owner))) << s.id;
    }

    // A real click on a row picks it; the real Escape key ends with nothing picked, though
    // the key moves the focus away from the field before its character arrives.
    {
        PreferencesEditEffectPopup p(*owner, "Add New Effect", "", "", catalogue, favourites, blacklist,
                                     quorix::no_entry_index, schemes[0], false);
        p.show(true);
        pump(50);
        type(p, "g");
        pump(100);
        const POINT second{px(p, 100), px(p, 45 + 20 + 30 + 15)};
        point_at(p, second.x, second.y);
        PostMessageW(hwnd(p), WM_MOUSEMOVE, 0, MAKELPARAM(second.x, second.y));
        PostMessageW(hwnd(p), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
        PostMessageW(hwnd(p), WM_LBUTTONUP, 0, MAKELPARAM(second.x, second.y));
        EXPECT_EQ(run(p), 1);
        EditEffectResult r;
        p.get_result(r);
        EXPECT_EQ(r.result_effect, &qx_palette::named(catalogue, 11)) << "the second row, the effect Glow";
        EXPECT_EQ(r.result_index, quorix::no_entry_index);
    }
    {
        PreferencesEditEffectPopup p(*owner, "Set Override", "", "", catalogue, favourites, blacklist, 0, schemes[0],
                                     true);
        p.show(true);
        pump(50);
        type(p, "g");
        press(p, {VK_ESCAPE});
        EXPECT_EQ(run(p), 0);
        EditEffectResult r;
        p.get_result(r);
        EXPECT_EQ(r.result_effect, nullptr);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesPopupsOnDesktop, PickerLabelModeAndTheAliasPopupPaintAndAnswerKeys) {
    const EffectsColorScheme& s = schemes[0];
    {
        PreferencesEditEffectPopup p(*owner, "Set Shortcut", "Gaussian Blur", "Gau", catalogue, favourites, blacklist,
                                     2, s, false);
        p.show(true);
        const RECT c = client_on_screen(p);
        const std::uint32_t face = rgb_over(s.button_back_color);
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(pixel_at(sc, at(p, c, 20, 70)), face) &&
                   looks_like(pixel_at(sc, at(p, c, 3, 3)), rgb_over(s.prefs_back_color));
        });
        save_png(shot, c, "picker_label.png");
        EXPECT_EQ(c.bottom - c.top, px(p, 85));
        EXPECT_EQ(GetWindowTextLengthW(hwnd(p)), static_cast<int>(std::string("Set Label for Gaussian Blur").size()));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 3, 3)), rgb_over(s.prefs_back_color)));
        // The label field's border, and its face.
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 10, 20)), rgb_over(s.input_back_color)));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 250, 20)), face));
        // Both buttons 10 above the bottom, their captions in the text colour.
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 20, 70)), face));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 280, 70)), face));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 150, 70)), rgb_over(s.prefs_back_color)));
        EXPECT_LE(closest(shot, inside(p, c, 10, 55, 130, 20), rgb_over(s.button_text_color, s.button_back_color)), 40);
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 5, 80)), rgb_over(s.prefs_back_color)));
        // No search frame in label mode.
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 150, 9)), rgb_over(s.prefs_back_color)));

        // Typed over the selected label, cut at three characters, Enter.
        type(p, "wxyz");
        press(p, {VK_RETURN});
        EXPECT_EQ(run(p), 1);
        EditEffectResult r;
        p.get_result(r);
        EXPECT_EQ(r.result_label, "wxy");
        EXPECT_EQ(r.label_only, 1);
        EXPECT_EQ(r.result_effect, nullptr);
        EXPECT_EQ(r.result_index, 2u);
    }
    {
        PreferencesAliasPopup p(*owner, "blurry");
        p.set_colors(s);
        p.show(true);
        const RECT c = client_on_screen(p);
        const std::uint32_t face = rgb_over(s.button_back_color);
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(pixel_at(sc, at(p, c, 20, 60)), face) &&
                   looks_like(pixel_at(sc, at(p, c, 3, 3)), rgb_over(s.prefs_back_color));
        });
        save_png(shot, c, "alias_popup.png");
        EXPECT_EQ(c.bottom - c.top, px(p, 75));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 3, 3)), rgb_over(s.prefs_back_color)));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 10, 20)), rgb_over(s.input_back_color)));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 250, 20)), face));
        EXPECT_LE(closest(shot, inside(p, c, 14, 12, 60, 21), rgb_over(s.input_text_color, s.button_back_color)), 40)
            << "the initial text";
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 20, 60)), face));
        EXPECT_TRUE(looks_like(pixel_at(shot, at(p, c, 280, 60)), face));

        type(p, " soft");
        press(p, {VK_RETURN});
        EXPECT_EQ(run(p), 1);
        EXPECT_EQ(p.alias_box.get_text(), "blurry soft");
    }
    {
        PreferencesAliasPopup p(*owner, "blurry");
        p.set_colors(s);
        p.show(true);
        pump(50);
        press(p, {VK_ESCAPE});
        EXPECT_EQ(run(p), 0);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
