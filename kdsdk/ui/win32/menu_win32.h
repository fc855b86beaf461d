#pragma once
// A native Win32 popup menu: items addressed by the caller's ids, the Win32 command of an
// item being its id + 1 so that command 0 keeps its meaning of "nothing chosen".

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include <windows.h>

#include "kdsdk/ui/native_menu.h"

namespace kdsdk::ui::win32 {

// The system window of a toolkit window (the backend's native windows know it).
using window_handle_of = std::function<HWND(native_window&)>;

class win32_menu : public native_menu {
public:
    explicit win32_menu(window_handle_of handle_of);
    ~win32_menu() override;

    void add_item(int id, int parent_id, std::string_view utf8) override;
    void add_separator(int id) override;
    void enable_item(int id, bool enabled) override;
    void check_item(int id) override;
    void set_max_height(int pixels) override;
    int show(native_window& owner, _vec2<int> screen) override;

    // Shows the menu owned by a system window; the chosen id or -1.
    int show(HWND owner, _vec2<int> screen);
    HMENU handle() const { return menu_; }
    // The menu that holds the item (its parent's submenu, or the root); null for an unknown id.
    HMENU container_of(int id) const;
    // The submenu an item opens; null when it has no children.
    HMENU submenu_of(int id) const;

private:
    struct menu_item {
        std::uint32_t command = 0;
        std::uint32_t parent = 0;
        HMENU submenu = nullptr;
        HMENU container = nullptr;
    };
    void set_state(int id, UINT state);

    window_handle_of handle_of_;
    std::unordered_map<std::uint32_t, menu_item> items_;
    HMENU menu_ = nullptr;
};

std::unique_ptr<native_menu> make_win32_menu(window_handle_of handle_of);

}  // namespace kdsdk::ui::win32
