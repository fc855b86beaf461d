// The shared popups on the Win32 backend: modal results of keys posted to the real window, and
// their faces, frames, texts and buttons read back from the screen in both schemes. Each run
// leaves "message_popup_dark.png", "message_popup_light.png", "warning_popup_dark.png" and
// "warning_popup_light.png", and "drop_down_dark.png" and "drop_down_light.png" in the working
// folder for a look.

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
#include "plugin/palette/effects_drop_down.h"
#include "plugin/palette/effects_message_popup.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;
using quorix::EffectsMessagePopup;
using quorix::EffectsWarningPopup;

// Gives each test a visible owner window and the colour schemes, and serves as the listener object
// under which run registers its timeout handler.
class SharedPopupsOnWin32 : public platform_test, public event_object {
protected:
    SharedPopupsOnWin32() {
        owner = make_window({100, 100, 700, 500}, style_popup);
        owner->show(true);
        pump(50);
    }
    // Posts the keys (9 as the Tab character) and runs the modal loop; a loop still running
    // after 3 s ends with -1.
    int run(window& popup, std::initializer_list<int> keys) {
        // The keys are posted before the modal loop exists. They wait in the thread's message
        // queue and are taken in order once show_modal starts pumping, so a test needs no second
        // thread to type.
        for (int k : keys) {
            // VK_TAB and the Tab character are both 9, so the value alone picks the message: 9
            // goes out as a character, every other value as a key press without a release.
            if (k == 9)
                PostMessageW(hwnd(popup), WM_CHAR, 9, 0);
            else
                PostMessageW(hwnd(popup), WM_KEYDOWN, static_cast<WPARAM>(k), 0);
        }
        // The handler captures a plain pointer, so the popup has to outlive the loop; run takes it
        // by reference and its caller keeps it alive.
        window* raw = &popup;
        event_manager::instance()->add_event(&popup.root(), this, event_type::timer,
                                             [raw](const event_info&) { raw->end_modal(-1); });
        // If no key ends the loop, the timer ends it with -1, a value no row expects, so a hang
        // turns into a failed comparison.
        popup.root().add_timer(1, 3000, true);
        const int result = popup.show_modal();
        // Removed however the loop ended, so that it cannot call end_modal after run has returned.
        popup.root().remove_timer(1);
        return result;
    }

    std::unique_ptr<window> owner;
    // Popups and drop-downs are handed the addresses of these elements, so the vector must not
    // grow or shrink while one of them exists.
    std::vector<EffectsColorScheme> schemes = quorix::build_color_schemes();
};

using SharedPopupsOnDesktop = SharedPopupsOnWin32;

// Runs each row on a new popup, so that neither focus nor result carries over from the row before,
// and compares what show_modal answers.
TEST_F(SharedPopupsOnDesktop, PostedKeysGiveTheModalResults) {
    struct row {
        const char* what;
        bool warning;
        std::initializer_list<int> keys;
        int result;
    };
    // The focus starts on Yes, so Enter alone gives 1. One Tab moves it to No and Enter gives 0; a
    // second Tab wraps round to Yes and gives 1 again. Escape gives 0 in both popups.
    const row rows[] = {
        {"Enter on Yes", false, {VK_RETURN}, 1}, {"Tab to No, Enter", false, {9, VK_RETURN}, 0},
        {"Escape", false, {VK_ESCAPE}, 0},       {"Tab, Tab back to Yes, Enter", false, {9, 9, VK_RETURN}, 1},
        {"Enter on OK", true, {VK_RETURN}, 1},   {"Escape", true, {VK_ESCAPE}, 0},
    };
    for (const row& r : rows) {
        std::unique_ptr<window> p;
        if (r.warning)
            p = std::make_unique<EffectsWarningPopup>(*owner, _vec2<int>{400, 350}, &schemes[0], "Import", "Done.");
        else
            p = std::make_unique<EffectsMessagePopup>(*owner, _vec2<int>{200, 200}, &schemes[0], "Reset Settings",
                                                      "Are you sure you want to reset all settings?");
        EXPECT_EQ(run(*p, r.keys), r.result) << r.what << (r.warning ? " (warning)" : "");
        // Once the loop has ended the owner must take input again, and the popup must be hidden
        // although its object still exists.
        EXPECT_TRUE(IsWindowEnabled(hwnd(*owner))) << r.what;
        EXPECT_FALSE(IsWindowVisible(hwnd(*p))) << r.what;
    }
    EXPECT_TRUE(errors.empty());
}

// Takes one capture per scheme and makes all its colour checks on that picture, so they describe
// the same moment.
TEST_F(SharedPopupsOnDesktop, MessagePopupPaintsInEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        EffectsMessagePopup p(*owner, {200, 200}, &s, "Reset Settings", "Are you sure you want to reset all settings?");
        p.show(true);
        // Without a second argument rgb_over blends over opaque black; a colour with an alpha of 1
        // comes out unchanged.
        const std::uint32_t back = rgb_over(s.popup_back_color), border = rgb_over(s.prefs_border_color);
        const RECT c = client_on_screen(p);
        // The condition looks at one point of the face and one of the left border. Both are
        // expected again below, so a capture in which they never matched still fails the test.
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(sc.at(c.left + 5, c.top + 5), back) && looks_like(sc.at(c.left, c.top + 40), border);
        });
        save_png(shot, c, s.id == 0 ? "message_popup_dark.png" : "message_popup_light.png");
        EXPECT_EQ(c.right - c.left, 320);
        EXPECT_EQ(c.bottom - c.top, 90);
        EXPECT_EQ(p.focused_widget(), &p.yes_button) << "the popup's activation focuses Yes";
        EXPECT_TRUE(looks_like(shot.at(c.left + 5, c.top + 5), back)) << s.id;
        EXPECT_TRUE(looks_like(shot.at(c.left + 160, c.top + 85), back)) << s.id;
        // The client area is 320 by 90, so its last column is 319 and its last row 89. The four
        // points lie along the left, right, top and bottom edges.
        for (POINT edge : {POINT{0, 40}, POINT{319, 40}, POINT{160, 0}, POINT{160, 89}})
            EXPECT_TRUE(looks_like(shot.at(c.left + edge.x, c.top + edge.y), border)) << s.id << " " << edge.x;
        // The message in the popup's text colour, within its band and nowhere below it.
        EXPECT_LE(closest(shot, inside(c, 20, 10, 280, 30), rgb_over(s.popup_text_color, s.popup_back_color)), 40)
            << s.id;
        // The area covers columns 2 to 317 and rows 66 to 87, which keeps it clear of the border
        // at column 319 and row 89. With the default tolerance, a channel may be off by 8 before
        // its pixel counts.
        EXPECT_EQ(differing(shot, inside(c, 2, 66, 316, 22), back), 0) << s.id;
        // Yes has the focus and shows the focus colour; No the plain caption colour.
        const std::uint32_t focus_text = rgb_over(s.popup_button_hover_text_color, s.popup_back_color);
        // Text colours are blended over the popup's back colour, because that is what lies behind
        // the captions.
        const std::uint32_t plain_text = rgb_over(s.button_text_color, s.popup_back_color);
        // Anti-aliasing may leave no pixel in the exact text colour, so up to 40 per channel is
        // accepted. The check on No then wants more than 60 from the focus colour, which keeps the
        // two captions distinguishable.
        EXPECT_LE(closest(shot, inside(c, 115, 50, 40, 15), focus_text), 40) << s.id;
        EXPECT_LE(closest(shot, inside(c, 165, 50, 40, 15), plain_text), 40) << s.id;
        EXPECT_GT(closest(shot, inside(c, 165, 50, 40, 15), focus_text), 60) << s.id;
        p.show(false);
    }
    EXPECT_TRUE(errors.empty());
}

// Uses a text long enough to wrap, so that the height, the position and the button's place all
// depend on the measured lines.
TEST_F(SharedPopupsOnDesktop, WarningPopupPaintsInEachScheme) {
    const std::string text =
        "The settings file could not be read. It may come from a newer version or it may be damaged; nothing was "
        "changed.";
    for (const EffectsColorScheme& s : schemes) {
        EffectsWarningPopup p(*owner, {400, 350}, &s, "Import Settings", text);
        p.show(true);
        // OK is expected in the hover colour without any mouse over it, because it holds the
        // focus.
        const std::uint32_t back = rgb_over(s.popup_back_color), face = rgb_over(s.button_hover_color);
        const RECT c = client_on_screen(p);
        const int h = c.bottom - c.top;
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(sc.at(c.left + 5, c.top + 5), back) &&
                   looks_like(sc.at(c.left + 115, c.bottom - 20), face);
        });
        save_png(shot, c, s.id == 0 ? "warning_popup_dark.png" : "warning_popup_light.png");
        EXPECT_EQ(c.right - c.left, 320);
        // Several lines: taller than a one-line popup (a line is about 14 high), and its outer
        // top-left corner half the client height above the point.
        EXPECT_GT(h, 50 + 2 * 14) << s.id;
        RECT outer{};
        GetWindowRect(hwnd(p), &outer);
        // The popup is 320 wide and centred on the given x: 400 - 160 = 240.
        EXPECT_EQ(outer.left, 400 - 160) << s.id;
        EXPECT_EQ(outer.top, 350 - h / 2) << s.id;
        // The button is centred, (320 - 100) / 2 = 110, and ends 10 above the bottom: h - 30 + 20
        // = h - 10.
        EXPECT_EQ(p.ok_button.rect(), (ivec4{110, h - 30, 100, 20}));
        EXPECT_TRUE(looks_like(shot.at(c.left + 5, c.top + 5), back)) << s.id;
        EXPECT_TRUE(looks_like(shot.at(c.left, c.top + h / 2), rgb_over(s.prefs_border_color))) << s.id;
        EXPECT_TRUE(looks_like(shot.at(c.left + 115, c.bottom - 20), face)) << s.id;
        // OK has the focus, whose frame is transparent: the face reaches the button's edge.
        ASSERT_EQ(p.focused_widget(), &p.ok_button);
        EXPECT_TRUE(looks_like(shot.at(c.left + 110, c.bottom - 20), face)) << s.id;
        EXPECT_LE(closest(shot, inside(c, 10, 10, 300, h - 50), rgb_over(s.prefs_text_color, s.popup_back_color)), 40)
            << s.id;
        // The caption is white at 60 % over the button's face. A face channel of 0.5 gives 0.6 +
        // 0.5 * 0.4 = 0.8, which is 204 of 255. The area is the button's rectangle less one pixel
        // on each side, to leave out its edge.
        EXPECT_LE(closest(shot, inside(c, 111, h - 29, 98, 18), rgb_over({1, 1, 1, 0.6f}, s.button_hover_color)), 40)
            << s.id;
        p.show(false);
    }
    EXPECT_TRUE(errors.empty());
}

// Checks the closed box by areas: main text, empty middle, extra text and arrow. Then it moves the
// mouse over the box and checks the face again.
TEST_F(SharedPopupsOnDesktop, DropDownPaintsItsTextsAndArrowInEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        auto w = make_window({150, 150, 260, 60}, style_popup);
        quorix::EffectsDropDown box;
        box.create(w->root(), {20, 20, 220, 20});
        // The bar divides the item's text: the part before it is expected at the left, the part
        // after it near the arrow.
        box.add_item(0, "Ctrl + Space|(default)");
        // The value equals the number the item was added under, so the box shows that item as its
        // current one.
        int value = 0;
        box.set_pointer(&value);
        box.set_colors(&s);
        w->show(true);
        const RECT c = client_on_screen(*w);
        const std::uint32_t back = rgb_over(s.button_back_color), hover = rgb_over(s.button_hover_color);
        // The sampled point is 2 right of and 1 below the box's corner at 20, 20: on the face, but
        // ahead of the main text.
        const screen_capture shot =
            capture_when(c, [&](const screen_capture& sc) { return looks_like(sc.at(c.left + 22, c.top + 21), back); });
        save_png(shot, c, s.id == 0 ? "drop_down_dark.png" : "drop_down_light.png");
        EXPECT_TRUE(looks_like(shot.at(c.left + 22, c.top + 21), back)) << s.id;
        // The main text at the left in the text colour, the extra part before the arrow area
        // (24 wide) in the fainter one, and the arrow inside that area.
        const std::uint32_t main_text = rgb_over(s.button_text_color, s.button_back_color);
        vec4 faint = s.button_text_color;
        // Only the alpha drops, so the colour moves towards the face once blended: an alpha of 1
        // becomes 0.7.
        faint.a -= 0.3f;
        const std::uint32_t extra_text = rgb_over(faint, s.button_back_color);
        EXPECT_LE(closest(shot, inside(c, 25, 21, 70, 18), main_text), 40) << s.id;
        EXPECT_LE(closest(shot, inside(c, 150, 21, 64, 18), extra_text), 40) << s.id;
        // The main colour must be absent here; otherwise a box that drew both parts in one colour
        // could pass the check above.
        EXPECT_GT(closest(shot, inside(c, 150, 21, 64, 18), main_text), 20) << s.id;
        EXPECT_GT(differing(shot, inside(c, 216, 21, 24, 18), back), 3) << s.id;
        EXPECT_EQ(differing(shot, inside(c, 100, 21, 40, 18), back), 0) << s.id << ": nothing between the texts";

        // Scales from 96 dpi units to the window's pixels: at 144 dpi, 60 and 30 become 90 and 45.
        // The unscaled point lies inside the box, which spans 20 to 240 by 20 to 40.
        const POINT on_box{MulDiv(60, native(*w).dpi_x(), 96), MulDiv(30, native(*w).dpi_y(), 96)};
        point_at(*w, on_box.x, on_box.y);
        PostMessageW(hwnd(*w), WM_MOUSEMOVE, 0, MAKELPARAM(on_box.x, on_box.y));
        // Samples the same pixel as the first capture, which has to change from the back colour to
        // the hover colour.
        const screen_capture lit = capture_when(
            c, [&](const screen_capture& sc) { return looks_like(sc.at(c.left + 22, c.top + 21), hover); });
        EXPECT_TRUE(looks_like(lit.at(c.left + 22, c.top + 21), hover)) << s.id;
        w->show(false);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
