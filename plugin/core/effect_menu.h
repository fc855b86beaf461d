#pragma once
// The host's Effect menu: the fifth menu of its main window's menu bar, holding one submenu
// per effect category. Choosing an effect there is how the host records the action as the
// user's own; the core sends the item's command as the menu would (bodies per platform).

#include <string>
#include <string_view>

#include "plugin/core/system.h"

namespace quorix {

using menu_handle = void*;  // HMENU on Windows

// The position of the first item of menu whose text equals text, ignoring case; -1 for none
// or for no menu. Separators and other items without text never match.
int find_menu_item(menu_handle menu, std::wstring_view text);

// How the Effect menu took an effect.
enum class effect_menu_result {
    sent,               // the item's command was sent to the main window and carried out
    no_menu_bar,        // the main window has no menu bar, or one of 4 items or fewer
    no_category,        // the Effect menu lists no such category
    category_disabled,  // the category is greyed out, checked or otherwise not plainly enabled
    no_item,            // the category lists no such effect
};

// Finds the effect under its category in the Effect menu of main (texts UTF-8, as the
// catalogue holds them) and sends its command, which the host carries out before this
// returns.
effect_menu_result send_effect_menu_command(native_window main, const std::string& category, const std::string& name);

const char* effect_menu_result_words(effect_menu_result result);

}  // namespace quorix
