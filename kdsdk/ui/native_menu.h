#pragma once
// The platform seam, popup-menu half: one native popup menu with items addressed by the
// caller's own ids (0 and up), nested under other items, separated, greyed or checked.

#include <string_view>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

class native_window;

class native_menu {
public:
    native_menu() = default;
    native_menu(const native_menu&) = delete;
    native_menu& operator=(const native_menu&) = delete;
    // Destroys the menu and every submenu.
    virtual ~native_menu() = default;

    // A text item under parent_id; a parent that was never added (-1 and the like) means the
    // top level. A parent gains a submenu with its first child and can no longer be chosen.
    virtual void add_item(int id, int parent_id, std::string_view utf8) = 0;
    // A separator at the top level.
    virtual void add_separator(int id) = 0;
    // Unknown ids are ignored.
    virtual void enable_item(int id, bool enabled) = 0;
    // Checked and enabled; there is no uncheck.
    virtual void check_item(int id) = 0;
    // Limits the height of the shown menu in device pixels; 0 means no limit.
    virtual void set_max_height(int pixels) = 0;
    // Shows the menu synchronously with its top-left corner at a screen point in device
    // pixels, owned by the window. The chosen item's id, or -1 when dismissed.
    virtual int show(native_window& owner, _vec2<int> screen) = 0;
};

}  // namespace kdsdk::ui
