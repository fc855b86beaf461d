// The shortcuts bar of the palette on the Win32 backend: its face, lines, labels and numbers
// read back from the screen in both schemes, a hovered button lit up, and a real left press
// choosing its slot. Each run leaves "shortcuts_bar_dark.png" and "shortcuts_bar_light.png"
// (the palette with three shortcuts, the second one hovered) in the working folder.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectEntry;
using quorix::EffectsPopupWindow;

class ShortcutsBarOnWin32 : public platform_test, public event_object {
protected:
    ShortcutsBarOnWin32() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
    }
    ~ShortcutsBarOnWin32() override { palette.reset(); }
    // A palette in the scheme with these shortcuts and favourites, shown with a layer at the
    // cursor; answers its window rectangle on the screen.
    RECT open(int scheme, const std::string& shortcuts, const std::string& favourites = "") {
        qx_test::write_bytes(dir.at("local/Keldane/effects_shortcuts.txt"), qx_test::text_bytes(shortcuts));
        qx_test::write_bytes(dir.at("local/Keldane/effects_search.txt"), qx_test::text_bytes(favourites));
        settings.color_scheme = scheme;
        palette.reset();
        palette = std::make_unique<EffectsPopupWindow>(main_.parent, &settings);
        palette->set_effects(qx_palette::sample_catalogue());
        event_manager::instance()->add_event(palette.get(), this, event_type::clicked, [this](const event_info& e) {
            sent.push_back(reinterpret_cast<const EffectEntry*>(static_cast<std::uintptr_t>(e.parameter)));
        });
        SetCursorPos(700, 500);
        palette->run_command("Project", "Comp", "Solid", quorix::palette_show);
        pump(300);
        RECT wr{};
        GetWindowRect(hwnd(*palette), &wr);
        return wr;
    }
    void move_to(int x, int y) {
        const int px = MulDiv(x, native(*palette).dpi_x(), 96), py = MulDiv(y, native(*palette).dpi_y(), 96);
        point_at(*palette, px, py);
        PostMessageW(hwnd(*palette), WM_MOUSEMOVE, 0, MAKELPARAM(px, py));
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    system_parent main_{200, 100};
    std::unique_ptr<EffectsPopupWindow> palette;
    std::vector<const EffectEntry*> sent;
    qx_test::scratch_data_folders data_folders{dir};
};

using ShortcutsBarOnDesktop = ShortcutsBarOnWin32;

TEST_F(ShortcutsBarOnDesktop, PaintsTheBarAndItsButtonsInEachScheme) {
    for (int scheme : {quorix::color_scheme_dark, quorix::color_scheme_light}) {
        const RECT wr = open(scheme, "Gau = Gaussian Blur\nGlo = Glow\nDro = Drop Shadow\n");
        const quorix::EffectsColorScheme& s = *palette->color_scheme();
        ASSERT_EQ(s.id, scheme);
        const std::uint32_t back = rgb_over(s.shortcuts_back_color), top = rgb_over(s.shortcut_other_border_color),
                            separator = rgb_over(s.shortcut_separator_color);
        const screen_capture shot = capture_when(wr, [&](const screen_capture& sc) {
            return looks_like(sc.at(wr.left + 3, wr.top + 76), back) &&
                   looks_like(sc.at(wr.left + 200, wr.top + 44), top);
        });
        ASSERT_EQ(wr.bottom - wr.top, 80) << "the toolbar and the bar";
        auto at = [&](int x, int y) { return shot.at(wr.left + x, wr.top + y); };
        EXPECT_TRUE(looks_like(at(3, 76), back)) << scheme;
        EXPECT_TRUE(looks_like(at(300, 60), back)) << scheme;
        EXPECT_TRUE(looks_like(at(200, 44), top)) << scheme;
        // A separator after each of the three buttons, none after the last one's.
        for (int x : {44, 88, 132}) EXPECT_TRUE(looks_like(at(x, 60), separator)) << scheme << " at " << x;
        EXPECT_TRUE(looks_like(at(44, 50), back)) << scheme << ": the separators stop 7 short of the top";
        EXPECT_TRUE(looks_like(at(176, 60), back)) << scheme;
        // Labels and numbers in their colours, in the upper and lower part of each button.
        const std::uint32_t label = rgb_over(s.shortcut_label_color, s.shortcuts_back_color),
                            number = rgb_over(s.shortcut_number_color, s.shortcuts_back_color);
        for (int i = 0; i < 3; ++i) {
            const int x = 1 + 44 * i;
            EXPECT_LE(closest(shot, inside(wr, x, 45, 43, 20), label), 40) << scheme << " label " << i;
            EXPECT_LE(closest(shot, inside(wr, x, 65, 43, 14), number), 40) << scheme << " number " << i;
            EXPECT_GT(closest(shot, inside(wr, x, 65, 43, 14), label), 60) << scheme << " number " << i;
        }
        EXPECT_EQ(differing(shot, inside(wr, 140, 47, 250, 30), back), 0) << scheme << ": nothing right of the last";

        // The second button lit up under the mouse, its label in the hover colour.
        move_to(66, 62);
        const std::uint32_t lit = rgb_over(s.shortcut_hover_back_color);
        const screen_capture hovered = capture_when(
            wr, [&](const screen_capture& sc) { return looks_like(sc.at(wr.left + 47, wr.top + 76), lit); });
        save_png(hovered, wr, scheme == 0 ? "shortcuts_bar_dark.png" : "shortcuts_bar_light.png");
        EXPECT_TRUE(looks_like(hovered.at(wr.left + 47, wr.top + 76), lit)) << scheme;
        EXPECT_TRUE(looks_like(hovered.at(wr.left + 3, wr.top + 76), back)) << scheme;
        EXPECT_LE(closest(hovered, inside(wr, 45, 45, 43, 20),
                          rgb_over(s.shortcut_label_hover_color, s.shortcut_hover_back_color)),
                  40)
            << scheme;
        palette->show(false);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShortcutsBarOnDesktop, ALeftPressOnAButtonSendsItsSlotsOverride) {
    // Glow's favourite carries an override: its shortcut sends Drop Shadow.
    open(quorix::color_scheme_dark, "Gau = Gaussian Blur\nGlo = Glow\n", "shine = glow # drop shadow\n");
    move_to(66, 62);
    pump(50);
    const int px = MulDiv(66, native(*palette).dpi_x(), 96), py = MulDiv(62, native(*palette).dpi_y(), 96);
    PostMessageW(hwnd(*palette), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py));
    PostMessageW(hwnd(*palette), WM_LBUTTONUP, 0, MAKELPARAM(px, py));
    pump(200);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_NE(sent[0], nullptr);
    EXPECT_EQ(sent[0]->name, "Drop Shadow");
    EXPECT_FALSE(IsWindowVisible(hwnd(*palette)));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
