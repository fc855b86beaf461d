// Native popup menus: the caller's ids against the Win32 commands, nesting, states, and real
// TrackPopupMenuEx runs driven by posted keys (a timer ends a menu that would not end).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "kdsdk/ui/win32/tests/system_services_fixture.h"
#include "kdsdk/ui/win32/menu_win32.h"

namespace kdsdk::ui::testing {
namespace {

using win32::win32_menu;

class menu_test : public ::testing::Test {
protected:
    menu_test() : menu([this](native_window&) { return owner.get(); }) {}

    // Shows the menu after queueing the keys; a menu still open after `guard_ms` is ended.
    int run(std::initializer_list<WPARAM> keys, UINT guard_ms = 2000) {
        for (WPARAM key : keys) PostMessageW(owner.get(), WM_KEYDOWN, key, 0);
        const UINT_PTR guard = SetTimer(nullptr, 0, guard_ms, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        const int answer = menu.show(owner.get(), {300, 300});
        KillTimer(nullptr, guard);
        // Keys the menu left behind must not reach the next run.
        MSG m;
        while (PeekMessageW(&m, owner.get(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        return answer;
    }

    UINT state(int id) { return GetMenuState(menu.container_of(id), static_cast<UINT>(id + 1), MF_BYCOMMAND); }

    system_window owner;
    win32_menu menu;
};

using Win32MenuOnDesktop = menu_test;

TEST_F(Win32MenuOnDesktop, IdsAreCommandsMinusOne) {
    menu.add_item(0, -1, "zero");
    menu.add_item(1, -1, "one");
    menu.add_separator(2);
    menu.add_item(3, 57, "three");  // an unknown parent: the top level
    HMENU root = menu.handle();
    ASSERT_EQ(GetMenuItemCount(root), 4);
    EXPECT_EQ(GetMenuItemID(root, 0), 1u);
    EXPECT_EQ(GetMenuItemID(root, 1), 2u);
    EXPECT_EQ(GetMenuItemID(root, 3), 4u);
    EXPECT_TRUE(GetMenuState(root, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(menu.container_of(3), root);

    EXPECT_EQ(run({VK_DOWN, VK_RETURN}), 0);
    EXPECT_EQ(run({VK_DOWN, VK_DOWN, VK_RETURN}), 1);
    // The separator is stepped over.
    EXPECT_EQ(run({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}), 3);
    EXPECT_EQ(run({VK_ESCAPE}), -1);
    // Ended from a timer with nothing chosen.
    EXPECT_EQ(run({}, 100), -1);
}

TEST_F(Win32MenuOnDesktop, ChildrenFormSubmenusToAnyDepth) {
    menu.add_item(5, -1, "five");
    menu.add_item(6, -1, "six");
    menu.add_item(7, 6, "seven");
    menu.add_item(8, 6, "eight");
    menu.add_item(9, 7, "nine");
    HMENU root = menu.handle();
    ASSERT_EQ(GetMenuItemCount(root), 2);
    HMENU six = GetSubMenu(root, 1);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six, menu.submenu_of(6));
    EXPECT_EQ(menu.container_of(8), six);
    ASSERT_EQ(GetMenuItemCount(six), 2);
    EXPECT_EQ(GetMenuItemID(six, 1), 9u);
    HMENU seven = GetSubMenu(six, 0);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(GetMenuItemID(seven, 0), 10u);
    EXPECT_EQ(menu.submenu_of(5), nullptr);

    // Into the submenu of six, down to eight.
    EXPECT_EQ(run({VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}), 8);
}

using Win32Menu = menu_test;

TEST_F(Win32Menu, GreyedAndCheckedStates) {
    menu.add_item(0, -1, "zero");
    menu.add_item(1, -1, "one");
    menu.add_item(2, 1, "two");
    menu.enable_item(0, false);
    EXPECT_TRUE(state(0) & MF_GRAYED);
    menu.enable_item(42, false);  // never added: nothing happens
    EXPECT_FALSE(state(1) & MF_GRAYED);
    menu.enable_item(2, false);
    EXPECT_TRUE(state(2) & MF_GRAYED);
    // Checking a greyed item enables it.
    menu.check_item(2);
    EXPECT_TRUE(state(2) & MF_CHECKED);
    EXPECT_FALSE(state(2) & MF_GRAYED);
    menu.enable_item(0, true);
    EXPECT_FALSE(state(0) & MF_GRAYED);
    EXPECT_FALSE(state(0) & MF_CHECKED);
}

TEST_F(Win32Menu, TextBeyondAsciiAndHeightLimit) {
    menu.add_item(0, -1,
                  "\xC3\x89"
                  "clat \xE5\x85\x89");
    wchar_t text[32] = {};
    GetMenuStringW(menu.handle(), 1, text, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"\u00C9clat \u5149");

    menu.set_max_height(240);
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_MAXHEIGHT;
    ASSERT_TRUE(GetMenuInfo(menu.handle(), &info));
    EXPECT_EQ(info.cyMax, 240u);
}

TEST_F(Win32MenuOnDesktop, ShownForAToolkitWindowThroughItsSystemWindow) {
    win32::platform host;
    window w;
    w.create("owner", {0, 0, 100, 100}, 0);
    menu.add_item(4, -1, "four");
    PostMessageW(owner.get(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(owner.get(), WM_KEYDOWN, VK_RETURN, 0);
    const UINT_PTR guard = SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    EXPECT_EQ(static_cast<native_menu&>(menu).show(w.native(), {200, 200}), 4);
    KillTimer(nullptr, guard);
}

}  // namespace
}  // namespace kdsdk::ui::testing
