/*
 * Applies an effect by finding its entry in the host's own menus and sending the host that entry's
 * command id. send_effect_menu_command works downwards from the menu bar to the Effect menu, the
 * category's submenu and the item, and its result names the step that stopped it. find_menu_item
 * does the search by text on the two lower levels, and effect_menu_result_words puts the result
 * into words.
 */
#include "plugin/core/effect_menu.h"

#include <windows.h>

#include <cwchar>

#include "kdsdk/text.h"
#include "plugin/core/apply_text.h"

namespace quorix {

namespace {

// The Effect menu's place on the host's menu bar.
constexpr int effect_menu_position = 4;
// Counts the closing 0, so an item's text is compared by at most its first 255 characters.
constexpr int menu_text_limit = 256;

}  // namespace

// Returns the zero-based position of the first match. A null menu gives -1, which lets callers
// pass on what GetSubMenu returned without checking it.
int find_menu_item(menu_handle menu, std::wstring_view text) {
    HMENU m = static_cast<HMENU>(menu);
    if (!m) return -1;
    // A string_view need not end in a 0, which _wcsicmp relies on.
    const std::wstring wanted(text);
    const int count = GetMenuItemCount(m);
    for (int i = 0; i < count; ++i) {
        wchar_t item[menu_text_limit] = {};
        // Separators and other items without text return 0 here and are passed over, but they
        // still count as positions.
        if (GetMenuStringW(m, static_cast<UINT>(i), item, menu_text_limit, MF_BYPOSITION) <= 0) continue;
        if (_wcsicmp(item, wanted.c_str()) == 0) return i;
    }
    return -1;
}

effect_menu_result send_effect_menu_command(native_window main, const std::string& category, const std::string& name) {
    HWND window = static_cast<HWND>(main);
    HMENU bar = window ? GetMenu(window) : nullptr;
    // Position 4 exists only when the bar has at least five entries.
    if (!bar || GetMenuItemCount(bar) <= effect_menu_position) return effect_menu_result::no_menu_bar;
    HMENU effects = GetSubMenu(bar, effect_menu_position);

    // GetMenuStringW returns the raw item text, ampersands included, so the name goes through
    // escape_menu_text before it is compared.
    const int category_at = find_menu_item(effects, escape_menu_text(kdsdk::utf8_to_wstring(category)));
    if (category_at < 0) return effect_menu_result::no_category;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID;
    // An enabled item has state 0, so any state bit, not only the greyed one, ends the attempt
    // here.
    if (!GetMenuItemInfoW(effects, static_cast<UINT>(category_at), TRUE, &info) || info.fState != 0)
        return effect_menu_result::category_disabled;

    // Null when the category opens no submenu; the search below then gives -1 and the result is
    // no_item.
    HMENU items = GetSubMenu(effects, category_at);
    const int item_at = find_menu_item(items, escape_menu_text(kdsdk::utf8_to_wstring(name)));
    if (item_at < 0) return effect_menu_result::no_item;
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID;
    if (!GetMenuItemInfoW(items, static_cast<UINT>(item_at), TRUE, &item)) return effect_menu_result::no_item;
    // Sent, not posted: the host has carried the command out when this returns, so the
    // caller can count the layer's effects at once.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(item.wID, 0), 0);
    return effect_menu_result::sent;
}

const char* effect_menu_result_words(effect_menu_result result) {
    switch (result) {
    case effect_menu_result::sent: return "Effect menu command sent";
    case effect_menu_result::no_menu_bar: return "no Effect menu";
    case effect_menu_result::no_category: return "the category is not in the Effect menu";
    case effect_menu_result::category_disabled: return "the category is not enabled in the Effect menu";
    case effect_menu_result::no_item: return "the effect is not in its category's menu";
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // can warn when a new result has no words.
    return "?";
}

}  // namespace quorix
