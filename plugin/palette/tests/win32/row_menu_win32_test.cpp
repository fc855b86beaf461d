// The row menu of the palette on the Win32 backend: a real right click on a result row opens
// the native menu at the mouse, keys posted to it choose the edits, and the lists, the files and
// the rows follow. Each run leaves "row_menu_open.png" (the menu over the palette) in the
// working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsPopupWindow;

// What the timer that drives an open menu does: an optional screenshot, then the keys.
struct menu_script {
    std::vector<WPARAM> keys;
    HWND owner = nullptr;
    bool screenshot = false;
    bool ran = false;
};
menu_script* current_script = nullptr;

class RowMenuOnWin32 : public platform_test {
protected:
    RowMenuOnWin32() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        qx_test::write_bytes(dir.at("local/Keldane/effects_shortcuts.txt"),
                             qx_test::text_bytes("S1 = Curves\nS2 = Tint\n"));
        palette = std::make_unique<EffectsPopupWindow>(main_.parent, &settings);
        palette->set_effects(qx_palette::sample_catalogue());
    }
    ~RowMenuOnWin32() override { palette.reset(); }
    HWND palette_hwnd() { return hwnd(*palette); }
    void open_and_type(const wchar_t* text) {
        SetCursorPos(700, 400);
        palette->run_command("Project", "Comp", "Solid", quorix::palette_show);
        pump(400);  // the search box takes the focus a quarter second after the show
        for (const wchar_t* c = text; *c; ++c) PostMessageW(GetFocus(), WM_CHAR, static_cast<WPARAM>(*c), 1);
        pump(100);
    }
    POINT client_point(int x, int y) {
        return {MulDiv(x, native(*palette).dpi_x(), 96), MulDiv(y, native(*palette).dpi_y(), 96)};
    }
    // A right click on the client point; once the menu is open a timer posts the keys (and
    // ends a menu still open 3 s later).
    void right_click(int x, int y, std::initializer_list<WPARAM> keys, bool screenshot = false) {
        const POINT p = client_point(x, y);
        point_at(*palette, p.x, p.y);
        PostMessageW(palette_hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        pump(50);
        menu_script script{keys, palette_hwnd(), screenshot};
        current_script = &script;
        const UINT_PTR driver = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            menu_script* s = current_script;
            if (!s || s->ran) return;
            s->ran = true;
            if (s->screenshot) {
                RECT r{400, 250, 1000, 700};
                save_png(screen_capture(r), r, "row_menu_open.png");
            }
            for (WPARAM k : s->keys) PostMessageW(s->owner, WM_KEYDOWN, k, 0);
        });
        const UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        PostMessageW(palette_hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageW(palette_hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        pump(100);
        const ULONGLONG end = GetTickCount64() + 4000;
        while (!script.ran && GetTickCount64() < end) pump(50);
        pump(200);
        KillTimer(nullptr, driver);
        KillTimer(nullptr, guard);
        current_script = nullptr;
        ASSERT_TRUE(script.ran) << "the menu never opened";
    }
    std::string file(const char* name) {
        const qx_test::bytes b = qx_test::read_bytes(dir.at(std::string("local/Keldane/") + name));
        return std::string(b.begin(), b.end());
    }
    std::string row_name(std::size_t i) {
        const quorix::EffectSlot* r = palette->list_content.row(i);
        return r && r->effect ? r->effect->name : "";
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    system_parent main_{200, 100};
    std::unique_ptr<EffectsPopupWindow> palette;
    qx_test::scratch_data_folders data_folders{dir};
};

// The rows of "bl" start under the "Effects" header, 30 units each.
constexpr int first_row_y = 45 + 20 + 15, second_row_y = 45 + 20 + 30 + 15;

using RowMenuOnDesktop = RowMenuOnWin32;

TEST_F(RowMenuOnDesktop, PostedKeysChooseTheEditsOfTheNativeMenu) {
    open_and_type(L"bl");
    ASSERT_EQ(row_name(0), "Gaussian Blur");
    ASSERT_EQ(row_name(1), "Fast Box Blur");

    // From the bottom up: Blacklist, Replace Shortcut, Create Shortcut, Add to Favorites.
    right_click(100, second_row_y, {VK_UP, VK_UP, VK_UP, VK_UP, VK_RETURN}, true);
    ASSERT_EQ(palette->favourites().size(), 1u);
    EXPECT_EQ(palette->favourites()[0].effect->name, "Fast Box Blur");
    EXPECT_EQ(file("effects_search.txt"), "Fast Box Blur\n");
    EXPECT_EQ(row_name(0), "Fast Box Blur") << "the search ran again: the favourite leads";
    EXPECT_TRUE(IsWindowVisible(palette_hwnd()));

    // The last item is Blacklist.
    right_click(100, first_row_y, {VK_UP, VK_RETURN});
    ASSERT_EQ(palette->blacklist().size(), 1u);
    EXPECT_EQ(file("effects_search.txt"), "-Fast Box Blur\nFast Box Blur\n");
    EXPECT_EQ(row_name(0), "Gaussian Blur");
    EXPECT_EQ(row_name(1), "");

    // Into the numbered submenu, onto "2. Tint".
    right_click(100, first_row_y, {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN});
    EXPECT_EQ(palette->shortcuts()[1].effect->name, "Gaussian Blur");
    EXPECT_EQ(palette->shortcuts()[1].key, "Gau");
    EXPECT_EQ(file("effects_shortcuts.txt"), "S1 = Curves\nGau = Gaussian Blur\n");
    EXPECT_FALSE(IsWindowVisible(palette_hwnd())) << "a replaced shortcut hides the palette";
    EXPECT_TRUE(errors.empty());
}

TEST_F(RowMenuOnDesktop, CreateShortcutTakesTheNextFreeSlotAndEscapeChangesNothing) {
    open_and_type(L"noise");
    ASSERT_EQ(row_name(0), "Noise");
    right_click(100, first_row_y, {VK_ESCAPE});
    EXPECT_TRUE(palette->favourites().empty());
    EXPECT_EQ(palette->shortcuts()[2].effect, nullptr);
    EXPECT_TRUE(IsWindowVisible(palette_hwnd()));
    // Blacklist, Replace Shortcut, Create Shortcut.
    right_click(100, first_row_y, {VK_UP, VK_UP, VK_UP, VK_RETURN});
    ASSERT_NE(palette->shortcuts()[2].effect, nullptr);
    EXPECT_EQ(palette->shortcuts()[2].effect->name, "Noise");
    EXPECT_EQ(file("effects_shortcuts.txt"), "S1 = Curves\nS2 = Tint\nNoi = Noise\n");
    EXPECT_FALSE(IsWindowVisible(palette_hwnd()));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
