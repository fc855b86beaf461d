// The row menu's edits through the simulated host: right clicks on the palette's rows, the
// native menu driven by posted keys, the list files the plug-in writes, and what the next
// session of the host reads back from them.

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tools/aesim/host.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::last_palette_state;
using qx_test::read_text;
using road::user_folder;

aesim::host_config project() {
    aesim::host_config c;
    c.project_name = "Intro.AEP";
    c.compositions = {{"Main Comp", {{"Title", "", AEGP_ObjectType_TEXT}}}};
    c.active_item = 0;
    c.selected_layer = 0;
    c.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"},
                           {"Fast Box Blur", "Blur & Sharpen"},
                           {"Glow", "Stylize"},
                           {"Tint", "Color Correction"}};
    return c;
}

// What the timer that drives the open menu posts to it.
struct menu_keys {
    std::vector<WPARAM> keys;
    HWND owner = nullptr;
    bool posted = false;
};
menu_keys* pending_keys = nullptr;

class RowMenuRoad : public road::host_fixture {
protected:
    void start() { host_fixture::start(project()); }
    // The palette shortcut at the mouse, then the search box's focus.
    void open_palette() {
        host_->move_mouse({700, 400});
        shortcut();
        host_->wait(400);
    }
    // A right click on a point of the palette's client area; a timer posts the keys once the
    // menu is open (a menu still open after 3 s is ended).
    void right_click(int x, int y, std::initializer_list<WPARAM> keys) {
        HWND p = palette();
        ASSERT_TRUE(p);
        POINT screen{x, y};
        ClientToScreen(p, &screen);
        host_->move_mouse(screen);
        PostMessageW(p, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        host_->wait(50);
        menu_keys script{keys, p};
        pending_keys = &script;
        const UINT_PTR driver = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            if (menu_keys* k = pending_keys; k && !k->posted) {
                k->posted = true;
                for (WPARAM key : k->keys) PostMessageW(k->owner, WM_KEYDOWN, key, 0);
            }
        });
        const UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        PostMessageW(p, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        PostMessageW(p, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        host_->wait(600);
        KillTimer(nullptr, driver);
        KillTimer(nullptr, guard);
        pending_keys = nullptr;
        EXPECT_TRUE(script.posted) << "the menu never opened";
    }
};

// The rows of a search start under the "Effects" header, 30 units each.
constexpr int first_row = 45 + 20 + 15, second_row = 45 + 20 + 30 + 15;

using RowMenuRoadOnDesktop = RowMenuRoad;

TEST_F(RowMenuRoadOnDesktop, EditsAreWrittenToTheListFilesAndReadBackByTheNextSession) {
    start();
    open_palette();
    host_->type_text(L"bl");
    ASSERT_NE(last_palette_state(*host_).find("2 rows: Effects: [Gaussian Blur], Fast Box Blur"), std::string::npos)
        << last_palette_state(*host_);

    // No shortcut yet, so no Replace Shortcut: Add to Favorites is third from the bottom. On
    // the second row; the search runs again.
    right_click(100, second_row, {VK_UP, VK_UP, VK_UP, VK_RETURN});
    EXPECT_NE(last_palette_state(*host_).find("2 rows: Effects: [Fast Box Blur], Gaussian Blur"), std::string::npos)
        << last_palette_state(*host_);
    EXPECT_EQ(read_text(user_folder() / L"effects_search.txt"), "Fast Box Blur\n");
    // Blacklist (the last item) on Gaussian Blur, now second.
    right_click(100, second_row, {VK_UP, VK_RETURN});
    EXPECT_NE(last_palette_state(*host_).find("1 row: Effects: [Fast Box Blur]"), std::string::npos)
        << last_palette_state(*host_);
    EXPECT_EQ(read_text(user_folder() / L"effects_search.txt"), "-Gaussian Blur\nFast Box Blur\n");
    // Create Shortcut on the favourite (its menu has no Add to Favorites): the palette hides.
    right_click(100, first_row, {VK_UP, VK_UP, VK_RETURN});
    EXPECT_EQ(last_palette_state(*host_), "palette hidden");
    EXPECT_EQ(read_text(user_folder() / L"effects_shortcuts.txt"), "Fas = Fast Box Blur\n");
    stop();

    // A new session of the host: the bar shows the shortcut, the blacklisted effect is gone and
    // the favourite leads.
    start();
    open_palette();
    EXPECT_NE(last_palette_state(*host_).find("shortcuts bar shown"), std::string::npos) << last_palette_state(*host_);
    host_->type_text(L"b");
    EXPECT_NE(last_palette_state(*host_).find("1 row: Effects: [Fast Box Blur]"), std::string::npos)
        << last_palette_state(*host_);
    host_->type_text(L"\b");
    host_->type_text(L"t");
    EXPECT_NE(last_palette_state(*host_).find("Effects: [Fast Box Blur], Tint"), std::string::npos)
        << last_palette_state(*host_);
    stop();
    EXPECT_EQ(read_text(user_folder() / L"effects_search.txt"), "-Gaussian Blur\nFast Box Blur\n");
    EXPECT_EQ(read_text(user_folder() / L"effects_shortcuts.txt"), "Fas = Fast Box Blur\n");
}

}  // namespace
