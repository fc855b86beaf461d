#include "kdsdk/ui/keyboard.h"

#include <unordered_map>
#include <utility>

#include "kdsdk/ui/native_platform.h"

namespace kdsdk::ui::keyboard {

namespace {

// Windows virtual-key codes of the keys the pseudo keys name.
enum : int {
    vk_tab = 0x09,
    vk_space = 0x20,
    vk_lwin = 0x5B,
    vk_rwin = 0x5C,
    vk_lshift = 0xA0,
    vk_rshift = 0xA1,
    vk_lcontrol = 0xA2,
    vk_rcontrol = 0xA3,
    vk_lmenu = 0xA4,
    vk_rmenu = 0xA5,
};

key_source& installed_source() {
    static key_source source;
    return source;
}

bool down(int virtual_key) {
    const key_source& source = installed_source();
    if (source) return source(virtual_key);
    native_platform* p = installed_platform();
    return p && p->is_key_down(virtual_key);
}

// Whether the key was down at the previous ask, per key value; kept for the process.
std::unordered_map<key, bool>& pressed_table() {
    static std::unordered_map<key, bool> table;
    return table;
}

}  // namespace

void set_key_source(key_source source) { installed_source() = std::move(source); }

bool is_key_down(key k) {
    switch (k) {
        // The system reports AltGr as left Ctrl with right Alt: that is never Ctrl.
        case any_ctrl: return (down(vk_lcontrol) || down(vk_rcontrol)) && !down(vk_rmenu);
        case left_ctrl: return down(vk_lcontrol);
        case right_ctrl: return down(vk_rcontrol);
        case any_shift: return down(vk_lshift) || down(vk_rshift);
        case left_shift: return down(vk_lshift);
        case right_shift: return down(vk_rshift);
        case any_alt: return down(vk_lmenu) || down(vk_rmenu);
        case left_alt: return down(vk_lmenu);
        case right_alt: return down(vk_rmenu);
        case any_win: return down(vk_lwin) || down(vk_rwin);
        case left_win: return down(vk_lwin);
        case right_win: return down(vk_rwin);
        case space: return down(vk_space);
        case tab: return down(vk_tab);
        default: return down(k);
    }
}

bool is_key_pressed(key k) {
    bool& was_down = pressed_table()[k];
    const bool now = is_key_down(k);
    const bool pressed = now && !was_down;
    was_down = now;
    return pressed;
}

}  // namespace kdsdk::ui::keyboard
