// The context menu of a result row: opened by the right button's release, it hands the chosen
// list edit to the row's owner.

#include <cstdint>
#include <memory>

#include "kdsdk/ui/mouse.h"
#include "kdsdk/ui/popup_menu.h"
#include "kdsdk/ui/window.h"
#include "plugin/palette/result_rows.h"
#include "plugin/palette/row_menu.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;

namespace {

constexpr std::uint64_t right_button = 2;

}  // namespace

void EffectSlot::show_menu(const ui::event_info& info) {
    ui::window* win = get_window();
    if (info.parameter != right_button || !menu_enabled || !effect || !win) return;
    auto menu = ui::popup_menu::create();
    fill_row_menu(*menu, effect->name, is_favourite, shortcut_labels);

    // At the mouse: the row's place in the window and the pointer's in the row, in pixels
    // from the client area's corner on the screen.
    const _vec2<int> in_row = ui::mouse::get_position(this);
    _vec2<int> logical = in_row;
    for (const ui::widget* w = this; w; w = w->parent()) {
        logical.x += w->rect().x;
        logical.y += w->rect().y;
    }
    const kdsdk::ivec4 client = win->get_client_rect();
    const ui::native_window& n = win->native();
    const int dpi_x = n.dpi_x() > 0 ? n.dpi_x() : 96, dpi_y = n.dpi_y() > 0 ? n.dpi_y() : 96;
    const _vec2<int> at{client.x + logical.x * dpi_x / 96, client.y + logical.y * dpi_y / 96};

    menu_open = true;
    update();
    const int chosen = menu->show(*win, at);
    menu.reset();
    menu_open = false;
    const _vec2<int> now = ui::mouse::get_position(this);
    if (now.x > 0 && now.y > 0 && now.x < rect().w && now.y < rect().h) highlighted = true;
    update();

    // The owner's edit may rerun the search, which retires this row (it is freed once the
    // firing returns): nothing of the row is used after the call.
    EffectsPopupInterface* const to = owner;
    const EffectEntry* const entry = effect;
    const row_menu_choice choice = row_menu_choice_of(chosen, shortcut_labels.size());
    if (!to) return;
    switch (choice.action) {
    case row_menu_choice::favourite: to->add_to_list(entry, false); break;
    case row_menu_choice::blacklist: to->add_to_list(entry, true); break;
    case row_menu_choice::create_shortcut: to->add_shortcut(entry); break;
    case row_menu_choice::replace_shortcut: to->replace_shortcut(entry, choice.slot); break;
    case row_menu_choice::nothing: break;
    }
}

}  // namespace quorix
