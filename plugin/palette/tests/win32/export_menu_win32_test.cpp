// The export menu on the Win32 backend: a real popup menu under the export button, its items
// chosen with keys posted before it opens, as a user's keys reach the menu's own loop.

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsPopupWindow;

// Where the system put the last popup menu window of this thread.
RECT g_menu_rect{};

LRESULT CALLBACK watch_menus(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* msg = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
        wchar_t name[16] = {};
        if (msg->message == WM_WINDOWPOSCHANGED && GetClassNameW(msg->hwnd, name, 16) &&
            lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(msg->hwnd))
            GetWindowRect(msg->hwnd, &g_menu_rect);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

class ExportMenuOnWin32 : public platform_test, public event_object {
protected:
    ExportMenuOnWin32() {
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        palette = std::make_unique<EffectsPopupWindow>(main_.parent, &settings);
        event_manager::instance()->add_event(
            palette.get(), this, event_type::capture_request,
            [this](const event_info& e) { requests.push_back(static_cast<int>(e.parameter)); });
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &watch_menus, nullptr, GetCurrentThreadId());
    }
    ~ExportMenuOnWin32() override {
        UnhookWindowsHookEx(hook_);
        palette.reset();
    }
    HWND palette_hwnd() { return static_cast<win32_window&>(palette->native()).hwnd(); }
    // Posts the keys, then opens the menu: its loop takes them from the queue.
    void choose_with(const std::vector<WPARAM>& keys) {
        for (WPARAM k : keys) {
            PostMessageW(palette_hwnd(), WM_KEYDOWN, k, 1);
            PostMessageW(palette_hwnd(), WM_KEYUP, k, 1u | 3u << 30);
        }
        g_menu_rect = {};
        palette->show_export_menu();
        pump(50);
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    system_parent main_{200, 100};
    std::unique_ptr<EffectsPopupWindow> palette;
    std::vector<int> requests;
    HHOOK hook_ = nullptr;
    qx_test::scratch_data_folders data_folders{dir};
};

using ExportMenuOnDesktop = ExportMenuOnWin32;

TEST_F(ExportMenuOnDesktop, OpensUnderTheExportButtonAndItsItemsRaiseTheirRequests) {
    const struct {
        int downs;
        int request;
    } cases[] = {{1, 0}, {2, 2}, {3, 1}};  // Copy to Clipboard, Save to PNG, Save to JPG
    for (const auto& c : cases) {
        SetCursorPos(500, 400);
        palette->run_command("Project", "Comp", "Layer", quorix::palette_show);
        pump(300);
        ASSERT_TRUE(IsWindowVisible(palette_hwnd()));
        POINT client{0, 0};
        ClientToScreen(palette_hwnd(), &client);
        std::vector<WPARAM> keys(static_cast<std::size_t>(c.downs), VK_DOWN);
        keys.push_back(VK_RETURN);
        requests.clear();
        choose_with(keys);
        EXPECT_EQ(requests, (std::vector<int>{c.request})) << c.downs;
        // The export button's lower left corner: x 274, y 8 + 28 at 96 DPI.
        EXPECT_EQ(g_menu_rect.left, client.x + 274) << c.downs;
        EXPECT_EQ(g_menu_rect.top, client.y + 36) << c.downs;
        EXPECT_FALSE(IsWindowVisible(palette_hwnd()));
        EXPECT_FALSE(palette->is_shown());
    }
    // Dismissed with Escape: nothing is raised and the palette stays.
    palette->run_command("Project", "Comp", "Layer", quorix::palette_show);
    pump(300);
    requests.clear();
    choose_with({VK_ESCAPE});
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(IsWindowVisible(palette_hwnd()));
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
