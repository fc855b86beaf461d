// The palette on the Win32 backend under a real window system: shown at the cursor, its
// toolbar and its compact form read back from the screen. Each run leaves
// "palette_compact.png" and "palette_full.png" in the working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsPopupWindow;

class PaletteOnWin32 : public platform_test {
protected:
    PaletteOnWin32() {
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        palette = std::make_unique<EffectsPopupWindow>(main_.parent, &settings);
    }
    ~PaletteOnWin32() override { palette.reset(); }
    HWND palette_hwnd() { return static_cast<win32_window&>(palette->native()).hwnd(); }
    // Shows the palette with the cursor at a screen point and waits until the screen shows
    // every (client x, client y, colour) point; answers the capture and the window rect.
    screen_capture show_at(POINT cursor, const std::string& layer, RECT& wr,
                           const std::vector<std::tuple<int, int, std::uint32_t>>& points) {
        SetCursorPos(cursor.x, cursor.y);
        palette->run_command("Project", layer.empty() ? "" : "Comp", layer, quorix::palette_show);
        pump(300);
        GetWindowRect(palette_hwnd(), &wr);
        return capture_when(wr, [&](const screen_capture& s) {
            for (const auto& [x, y, c] : points) {
                if (!looks_like(s.at(wr.left + x, wr.top + y), c)) return false;
            }
            return true;
        });
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    // The host's main window, which the palette's parent stands for.
    system_parent main_{200, 100};
    std::unique_ptr<EffectsPopupWindow> palette;
    qx_test::scratch_data_folders data_folders{dir};
};

using PaletteOnDesktop = PaletteOnWin32;

TEST_F(PaletteOnDesktop, CompactFormShowsTheToolbarAndTheNoLayerLine) {
    const quorix::EffectsColorScheme& s = *palette->color_scheme();
    const std::uint32_t toolbar = rgb_of(s.window_back_color), logo = rgb_of(s.logo_back_color),
                        strip = rgb_of(s.header_back_color), border = rgb_of(s.window_border_color),
                        line = rgb_of(s.toolbar_line_color);
    RECT wr{};
    const screen_capture shot = show_at(
        {400, 300}, "", wr,
        {{4, 20, toolbar}, {200, 40, logo}, {100, 60, strip}, {0, 30, border}, {100, 44, line}, {217, 60, border}});
    save_png(shot, wr, "palette_compact.png");
    ASSERT_TRUE(IsWindowVisible(palette_hwnd()));
    // Bottom edge at the cursor, centred on it: 218 x 68 at 96 DPI.
    EXPECT_EQ(wr.left, 400 - 109);
    EXPECT_EQ(wr.bottom, 300);
    EXPECT_EQ(wr.right - wr.left, 218);
    EXPECT_EQ(wr.bottom - wr.top, 68);
    auto at = [&](int x, int y) { return shot.at(wr.left + x, wr.top + y); };
    EXPECT_TRUE(looks_like(at(4, 20), toolbar));
    EXPECT_TRUE(looks_like(at(200, 40), logo));
    EXPECT_TRUE(looks_like(at(100, 60), strip));
    EXPECT_TRUE(looks_like(at(0, 30), border));
    EXPECT_TRUE(looks_like(at(217, 60), border));
    EXPECT_TRUE(looks_like(at(100, 44), line));
    // The line "No layer is selected." is drawn in the strip, from x 15 on, and nowhere right
    // of its end.
    int text_pixels = 0, right_of_text = 0;
    for (int y = 45; y < 67; ++y) {
        for (int x = 15; x < 130; ++x) text_pixels += looks_like(at(x, y), strip) ? 0 : 1;
        for (int x = 160; x < 216; ++x) right_of_text += looks_like(at(x, y), strip) ? 0 : 1;
    }
    EXPECT_GT(text_pixels, 40);
    EXPECT_EQ(right_of_text, 0);
    // Each toolbar button shows its picture over the toolbar: something other than the fill
    // inside every button's square.
    for (int x : {9, 52, 95, 138}) {
        int drawn = 0;
        for (int y = 8; y < 36; ++y) {
            for (int i = x; i < x + 28; ++i) drawn += looks_like(at(i, y), toolbar) ? 0 : 1;
        }
        EXPECT_GT(drawn, 10) << "button at " << x;
    }
}

TEST_F(PaletteOnDesktop, FullFormShowsTheSearchBoxAndIconAndHidesOnFocusLoss) {
    const quorix::EffectsColorScheme& s = *palette->color_scheme();
    const std::uint32_t toolbar = rgb_of(s.window_back_color), input = rgb_of(s.input_back_color);
    RECT wr{};
    const screen_capture shot = show_at({700, 500}, "Solid", wr, {{4, 20, toolbar}, {150, 12, input}});
    save_png(shot, wr, "palette_full.png");
    EXPECT_EQ(wr.right - wr.left, 397);
    EXPECT_EQ(wr.bottom - wr.top, 45);
    EXPECT_EQ(wr.left, 700 - 198);
    EXPECT_EQ(wr.bottom, 500);
    auto at = [&](int x, int y) { return shot.at(wr.left + x, wr.top + y); };
    // The magnifier at (12, 10), 28 units square.
    int icon = 0;
    for (int y = 10; y < 38; ++y) {
        for (int x = 12; x < 40; ++x) icon += looks_like(at(x, y), toolbar) ? 0 : 1;
    }
    EXPECT_GT(icon, 20);
    EXPECT_TRUE(looks_like(at(150, 12), input));
    // The focus goes to the host's window: the palette hides.
    SetForegroundWindow(main_.hwnd());
    SetFocus(main_.hwnd());
    pump(100);
    EXPECT_FALSE(IsWindowVisible(palette_hwnd()));
    EXPECT_FALSE(palette->is_shown());
}

// At 144 DPI, which is a setting of the whole Wine prefix: run_dpi144.sh runs these in a copy of
// the test prefix (the CTest test quorix_palette_window_win32_dpi144); anywhere else they skip.
class Dpi144 : public platform_test {
protected:
    void SetUp() override {
        if (!std::getenv("QX_DPI144")) GTEST_SKIP() << "needs the 144-DPI prefix of run_dpi144.sh";
        SetProcessDPIAware();
        main_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        parent.attach_system_window(main_);
        palette = std::make_unique<EffectsPopupWindow>(parent, &settings);
    }
    void TearDown() override {
        palette.reset();
        if (main_) DestroyWindow(main_);
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    HWND main_ = nullptr;
    window parent;
    std::unique_ptr<EffectsPopupWindow> palette;
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(Dpi144, FullWidthIsTheRoundedPixelWidthAtTheCursor) {
    SetCursorPos(900, 600);
    palette->run_command("Project", "Comp", "Solid", quorix::palette_show);
    pump(300);
    RECT wr{};
    GetWindowRect(static_cast<win32_window&>(palette->native()).hwnd(), &wr);
    // 397 x 1.5 = 595.5 and 45 x 1.5 = 67.5, rounded as MulDiv rounds; the popup has no frame.
    EXPECT_EQ(wr.right - wr.left, 596);
    EXPECT_EQ(wr.bottom - wr.top, 68);
    // The cursor in units is (600, 400): the window goes to (402, 355), (603, 532.5) in pixels.
    EXPECT_EQ(wr.left, 603);
    EXPECT_EQ(wr.top, 533);
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
