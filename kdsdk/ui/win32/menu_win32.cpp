/*
 * Builds a popup menu item by item and runs it modally, translating between caller ids and Win32
 * commands. items_ records for each command the menu that holds it and the submenu it opens, so
 * later state changes and child items find the right HMENU. Parents must be added before their
 * children, since an unknown parent puts the item in the root. show blocks until the menu closes
 * and returns the chosen id.
 */
#include "kdsdk/ui/win32/menu_win32.h"

#include <string>

#include "kdsdk/text.h"

namespace kdsdk::ui::win32 {

namespace {
// Unsigned arithmetic makes id -1 wrap to command 0, so a parent id of -1 means the root; id 5
// becomes command 6.
std::uint32_t command_of(int id) { return static_cast<std::uint32_t>(id) + 1u; }
}  // namespace

win32_menu::win32_menu(window_handle_of handle_of) : handle_of_(std::move(handle_of)), menu_(CreatePopupMenu()) {
    items_.reserve(8);
}

// Destroying the root destroys every submenu attached to it.
win32_menu::~win32_menu() {
    if (menu_ != nullptr) DestroyMenu(menu_);
}

std::unique_ptr<native_menu> make_win32_menu(window_handle_of handle_of) {
    return std::make_unique<win32_menu>(std::move(handle_of));
}

void win32_menu::add_item(int id, int parent_id, std::string_view utf8) {
    const std::uint32_t c = command_of(id);
    const std::uint32_t p = command_of(parent_id);
    const std::wstring text = utf8_to_wstring(utf8);
    // Command 0 is "nothing chosen": never a parent, never stored.
    auto parent = p == 0 ? items_.end() : items_.find(p);
    if (parent == items_.end() || p == c) {
        AppendMenuW(menu_, MF_STRING, c, text.c_str());
        if (c != 0) items_[c] = menu_item{c, 0, nullptr, menu_};
        return;
    }
    // The submenu is made with the first child and shared by those that follow.
    if (parent->second.submenu == nullptr) parent->second.submenu = CreatePopupMenu();
    HMENU submenu = parent->second.submenu;
    // Both handles are copied out before the insertion below, which may rehash items_ and
    // invalidate the parent iterator.
    const HMENU parent_container = parent->second.container;
    AppendMenuW(submenu, MF_STRING, c, text.c_str());
    if (c != 0) items_[c] = menu_item{c, p, nullptr, submenu};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = submenu;
    // Attaching the submenu to the parent's entry also ties its lifetime to the root menu.
    SetMenuItemInfoW(parent_container, p, FALSE, &info);
}

void win32_menu::add_separator(int id) {
    const std::uint32_t c = command_of(id);
    AppendMenuW(menu_, MF_SEPARATOR, c, L"");
    if (c != 0) items_[c] = menu_item{c, 0, nullptr, menu_};
}

void win32_menu::set_state(int id, UINT state) {
    auto it = items_.find(command_of(id));
    if (it == items_.end()) return;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    info.fState = state;
    // The lookup is by command in the item's own container, and fState replaces the item's whole
    // state.
    SetMenuItemInfoW(it->second.container, it->first, FALSE, &info);
}

void win32_menu::enable_item(int id, bool enabled) { set_state(id, enabled ? MFS_ENABLED : MFS_DISABLED | MFS_GRAYED); }

void win32_menu::check_item(int id) { set_state(id, MFS_CHECKED); }

void win32_menu::set_max_height(int pixels) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_MAXHEIGHT;
    // A maximum of 0 leaves the limit to the system.
    info.cyMax = pixels > 0 ? static_cast<UINT>(pixels) : 0;
    SetMenuInfo(menu_, &info);
}

int win32_menu::show(HWND owner, _vec2<int> screen) {
    // TPM_RETURNCMD makes the result the chosen command instead of a success flag. 0 covers both a
    // dismissed menu and a failure and becomes -1; command 6 gives back id 5.
    const BOOL command = TrackPopupMenuEx(menu_, TPM_RETURNCMD, screen.x, screen.y, owner, nullptr);
    return command == 0 ? -1 : static_cast<int>(static_cast<std::uint32_t>(command) - 1u);
}

int win32_menu::show(native_window& owner, _vec2<int> screen) {
    return show(handle_of_ ? handle_of_(owner) : nullptr, screen);
}

HMENU win32_menu::container_of(int id) const {
    auto it = items_.find(command_of(id));
    return it == items_.end() ? nullptr : it->second.container;
}

HMENU win32_menu::submenu_of(int id) const {
    auto it = items_.find(command_of(id));
    return it == items_.end() ? nullptr : it->second.submenu;
}

}  // namespace kdsdk::ui::win32
