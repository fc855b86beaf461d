#include "plugin/core/shortcut.h"

#include "kdsdk/ui/keyboard.h"

namespace quorix {

namespace {

namespace kb = kdsdk::ui::keyboard;

// Left and right first: a modifier counts as down whenever either of its keys is, even where
// the either-side test excludes a key (right Alt is never "Ctrl" for that test).
bool modifier_down(kb::key left, kb::key right, kb::key either) {
    return kb::is_key_down(left) || kb::is_key_down(right) || kb::is_key_down(either);
}

struct modifiers {
    bool ctrl, alt, shift, win;
};

modifiers read_modifiers() {
    modifiers m{};
    m.ctrl = modifier_down(kb::left_ctrl, kb::right_ctrl, kb::any_ctrl);
    m.alt = modifier_down(kb::left_alt, kb::right_alt, kb::any_alt);
    m.shift = modifier_down(kb::left_shift, kb::right_shift, kb::any_shift);
    m.win = modifier_down(kb::left_win, kb::right_win, kb::any_win);
    return m;
}

bool modifiers_match(const EffectsSettings& choice, const modifiers& m) {
    switch (choice.shortcut) {
    case 0:
    case 2: return m.ctrl;
    case 1:
    case 3: return m.shift;
    case 4:
        return m.ctrl == (choice.custom_ctrl != 0) && m.alt == (choice.custom_alt != 0) &&
               m.shift == (choice.custom_shift != 0) && m.win == (choice.custom_win != 0);
    default: return false;
    }
}

bool key_pressed(const EffectsSettings& choice) {
    switch (choice.shortcut) {
    case 0:
    case 1: return kb::is_key_pressed(kb::space);
    case 2:
    case 3: return kb::is_key_pressed(kb::tab);
    case 4:
        // Without a recorded key there is nothing to press; negative values would name
        // pseudo keys, and codes past 255 are no keys at all.
        if (choice.custom_key < 0 || choice.custom_key > 255) return false;
        return kb::is_key_pressed(choice.custom_key);
    default: return false;
    }
}

}  // namespace

bool poll_palette_shortcut(const EffectsSettings& choice) {
    const modifiers m = read_modifiers();
    const bool match = modifiers_match(choice, m);
    // Always test the key, so its press state stays current whatever the modifiers are.
    const bool pressed = key_pressed(choice);
    return match && pressed;
}

}  // namespace quorix
