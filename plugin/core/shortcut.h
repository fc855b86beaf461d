#pragma once
// Recognising the palette shortcut from the idle hook, by polling the keyboard state.

namespace quorix {

// The shortcut part of the settings record, by the same field names.
struct PaletteShortcut {
    // 0 Ctrl+Space, 1 Shift+Space, 2 Ctrl+Tab, 3 Shift+Tab, 4 the custom shortcut below.
    int shortcut = 0;
    int custom_key = -1;  // virtual-key code; -1 when none has been recorded
    int custom_ctrl = 0;
    int custom_alt = 0;
    int custom_shift = 0;
    int custom_win = 0;
};

// True once per press of the chosen shortcut. Call it on every idle call: the key's press
// state is tracked even while the modifiers do not match, so holding the key first and adding
// the modifier afterwards does not fire.
bool poll_palette_shortcut(const PaletteShortcut& choice);

}  // namespace quorix
