// The preferences window and the shortcut recorder on the Win32 backend under a real window
// system: the window's face, frames, headers, labels and buttons read back from the screen in
// both schemes, posted keys ending its modal run, and the recorder naming a key from the scan
// code of a posted key message. Each run leaves "preferences_dark.png",
// "preferences_light.png" and "shortcut_popup.png" in the working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/preferences/preferences_shortcut_popup.h"
#include "plugin/preferences/preferences_window.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;
using quorix::PreferencesShortcutPopup;
using quorix::PreferencesWindow;

class PreferencesOnWin32 : public platform_test, public event_object {
protected:
    PreferencesOnWin32() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, qx_test::kd(dir.folder("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, qx_test::kd(dir.folder("common")));
        settings.capture_folder = qx_test::utf8_of(dir.folder("capture"));
        palette = std::make_unique<quorix::EffectsPopupWindow>(main_.parent, &settings);
    }
    ~PreferencesOnWin32() override {
        prefs.reset();
        palette.reset();
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }
    PreferencesWindow& window(int scheme) {
        prefs.reset();
        copy = settings;
        copy.color_scheme = scheme;
        slots = palette->shortcuts();
        prefs = std::make_unique<PreferencesWindow>(*palette, palette->color_schemes(), copy, slots, favourites,
                                                    blacklist, palette->effects());
        return *prefs;
    }
    // Runs the modal loop; a loop still running after 3 s ends with -1.
    int run(ui::window& w) {
        ui::window* raw = &w;
        event_manager::instance()->add_event(&w.root(), this, event_type::timer,
                                             [raw](const event_info&) { raw->end_modal(-1); });
        w.root().add_timer(1, 3000, true);
        const int result = w.show_modal();
        w.root().remove_timer(1);
        return result;
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    // The host's main window, which the palette's parent stands for.
    system_parent main_{1200, 800};
    std::unique_ptr<quorix::EffectsPopupWindow> palette;
    quorix::EffectsSettings copy;
    std::vector<quorix::EffectListEntry> slots, favourites, blacklist;
    std::unique_ptr<PreferencesWindow> prefs;
};

using PreferencesOnDesktop = PreferencesOnWin32;

TEST_F(PreferencesOnDesktop, PaintsItsFaceFramesHeadersAndButtonsInEachScheme) {
    for (int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        PreferencesWindow& w = window(scheme);
        const EffectsColorScheme& s = palette->color_schemes()[static_cast<std::size_t>(scheme)];
        w.show(true);
        const std::uint32_t back = rgb_over(s.prefs_back_color), border = rgb_over(s.prefs_border_color);
        const RECT c = client_on_screen(w);
        const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
            return looks_like(sc.at(c.left + 500, c.top + 100), back) && looks_like(sc.at(c.left, c.top + 300), border);
        });
        save_png(shot, c, scheme == 0 ? "preferences_dark.png" : "preferences_light.png");
        ASSERT_EQ(c.right - c.left, 1000);
        ASSERT_EQ(c.bottom - c.top, 568);
        auto pixel = [&](int x, int y) { return shot.at(c.left + x, c.top + y); };
        EXPECT_TRUE(looks_like(pixel(500, 100), back));
        EXPECT_TRUE(looks_like(pixel(995, 300), back));
        for (POINT edge : {POINT{0, 300}, POINT{999, 300}, POINT{500, 0}, POINT{700, 567}})
            EXPECT_TRUE(looks_like(pixel(edge.x, edge.y), border)) << edge.x << " " << edge.y;
        EXPECT_TRUE(looks_like(pixel(296, 100), rgb_over(s.prefs_line_color, s.prefs_back_color)));
        // The frame around the settings and buttons, in the list colour.
        EXPECT_TRUE(looks_like(pixel(10, 100), rgb_over(s.prefs_list_back_color, s.prefs_back_color)));
        EXPECT_TRUE(looks_like(pixel(489, 100), rgb_over(s.prefs_list_back_color, s.prefs_back_color)));
        // The header bars over the lists, and the lists below them.
        const std::uint32_t header = rgb_over(s.prefs_header_back_color, s.prefs_back_color);
        EXPECT_TRUE(looks_like(pixel(150, 262), header));
        EXPECT_TRUE(looks_like(pixel(650, 40), header));
        EXPECT_TRUE(looks_like(pixel(600, 300), rgb_over(s.prefs_list_back_color)));
        EXPECT_TRUE(looks_like(pixel(100, 400), rgb_over(s.prefs_list_back_color)));
        // The labels and header texts in their colours.
        EXPECT_LE(closest(shot, inside(c, 34, 31, 90, 20), rgb_over(s.prefs_text_color, s.prefs_back_color)), 40);
        EXPECT_LE(closest(shot, inside(c, 34, 166, 200, 20), rgb_over(s.prefs_text_color, s.prefs_back_color)), 40);
        EXPECT_LE(closest(shot, inside(c, 15, 257, 100, 31), rgb_over(s.row_text_color, s.prefs_header_back_color)),
                  40);
        EXPECT_LE(closest(shot, inside(c, 724, 31, 80, 31), rgb_over(s.row_text_color, s.prefs_header_back_color)), 40);
        EXPECT_LE(closest(shot, inside(c, 950, 10, 40, 10), border), 40);
        // The buttons' faces.
        EXPECT_TRUE(looks_like(pixel(332, 41), rgb_over(s.button_hover_color, s.prefs_back_color)));
        EXPECT_TRUE(looks_like(pixel(332, 68), rgb_over(s.cancel_back_color, s.prefs_back_color)));
        EXPECT_TRUE(looks_like(pixel(332, 122), rgb_over(s.button_back_color, s.prefs_back_color)));
        EXPECT_TRUE(looks_like(pixel(160, 149), rgb_over(s.button_back_color, s.prefs_back_color)));
        w.show(false);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesOnDesktop, PostedKeysAndClicksEndTheModalRun) {
    struct row {
        const char* what;
        WPARAM key;  // 0: a click on the button at x, y
        int x, y;
        int result;
    };
    const row rows[] = {
        {"Enter on the focused OK", VK_RETURN, 0, 0, 1},
        {"Escape", VK_ESCAPE, 0, 0, 0},
        {"a click on OK", 0, 395, 41, 1},
        {"a click on Cancel", 0, 395, 68, 0},
    };
    for (const row& r : rows) {
        PreferencesWindow& w = window(0);
        if (r.key) {
            PostMessageW(hwnd(w), WM_KEYDOWN, r.key, 1);
        } else {
            post_click(w, r.x, r.y);
        }
        EXPECT_EQ(run(w), r.result) << r.what;
        EXPECT_FALSE(IsWindowVisible(hwnd(w))) << r.what;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesOnDesktop, TheRecorderNamesAPostedKeyFromItsScanCode) {
    struct row {
        WPARAM vk;
        UINT scan;
        bool shift_box;
        const char* name;
        const char* text;
    };
    const row rows[] = {
        {'K', 0x25, false, "K", "CTRL + K"},
        {VK_F7, 0x41, true, "F7", "CTRL + SHIFT + F7"},
        {'A', 0x1E, false, "A", "CTRL + A"},
    };
    PreferencesWindow& w = window(0);
    w.show(true);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        PreferencesShortcutPopup p(w, w.centre_units(), &copy, w.color_scheme());
        // The window takes a click where the pointer is when it handles it: each click is
        // handled before the pointer moves on.
        p.show(true);
        if (r.shift_box) {
            post_click(p, 215 + 7, 20);
            pump(100);
        }
        // A modifier alone is no key: only the shift key's own message, then the key.
        PostMessageW(hwnd(p), WM_KEYDOWN, VK_SHIFT, 1 | (0x2A << 16));
        PostMessageW(hwnd(p), WM_KEYDOWN, r.vk, static_cast<LPARAM>(1 | (r.scan << 16)));
        post_click(p, 10 + 67, 110 + 10);
        EXPECT_EQ(run(p), 1);
        EXPECT_EQ(p.key(), static_cast<int>(r.vk));
        EXPECT_EQ(p.key_name(), r.name);
        EXPECT_EQ(p.key_label.text(), r.text);
        EXPECT_EQ(p.key_shift(), r.shift_box ? 1 : 0);
        EXPECT_EQ(p.key_ctrl(), 1);
    }
    // Painted in the scheme, the combination on the shortcuts' colour.
    const EffectsColorScheme& s = *w.color_scheme();
    PreferencesShortcutPopup p(w, w.centre_units(), &copy, &s);
    PostMessageW(hwnd(p), WM_KEYDOWN, 'K', 1 | (0x25 << 16));
    p.show(true);
    const RECT c = client_on_screen(p);
    const std::uint32_t back = rgb_over(s.prefs_back_color), label = rgb_over(s.shortcuts_back_color);
    const screen_capture shot = capture_when(c, [&](const screen_capture& sc) {
        return looks_like(sc.at(c.left + 5, c.top + 100), back) && looks_like(sc.at(c.left + 15, c.top + 40), label);
    });
    save_png(shot, c, "shortcut_popup.png");
    EXPECT_EQ(c.right - c.left, 300);
    EXPECT_EQ(c.bottom - c.top, 140);
    EXPECT_TRUE(looks_like(shot.at(c.left + 5, c.top + 100), back));
    EXPECT_TRUE(looks_like(shot.at(c.left + 15, c.top + 40), label));
    EXPECT_LE(closest(shot, inside(c, 10, 35, 280, 35), rgb_over(s.button_text_color, s.shortcuts_back_color)), 40);
    EXPECT_EQ(p.key_label.text(), "CTRL + K");
    p.show(false);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
