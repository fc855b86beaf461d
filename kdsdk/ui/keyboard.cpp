/*
 * Answers key questions by asking a replaceable source, or the installed platform when none is
 * set. is_key_down() maps pseudo keys to virtual-key codes and asks down() for each;
 * is_key_pressed() compares that answer with the one it remembered. The source and the remembered
 * states are shared by the whole process.
 */
#include "kdsdk/ui/keyboard.h"

#include <unordered_map>
#include <utility>

#include "kdsdk/ui/keys.h"
#include "kdsdk/ui/native_platform.h"

namespace kdsdk::ui::keyboard {

namespace {

// A local static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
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

std::string key_name(std::uint32_t key_data) {
    native_platform* p = installed_platform();
    return p ? p->key_name(key_data) : std::string();
}

// The unqualified names are the negative pseudo keys, those in keys:: the real codes. Other values
// go to down() unchanged.
bool is_key_down(key k) {
    switch (k) {
    // The system reports AltGr as left Ctrl with right Alt: that is never Ctrl.
    case any_ctrl: return (down(keys::left_ctrl) || down(keys::right_ctrl)) && !down(keys::right_alt);
    case left_ctrl: return down(keys::left_ctrl);
    case right_ctrl: return down(keys::right_ctrl);
    case any_shift: return down(keys::left_shift) || down(keys::right_shift);
    case left_shift: return down(keys::left_shift);
    case right_shift: return down(keys::right_shift);
    case any_alt: return down(keys::left_alt) || down(keys::right_alt);
    case left_alt: return down(keys::left_alt);
    case right_alt: return down(keys::right_alt);
    case any_win: return down(keys::left_win) || down(keys::right_win);
    case left_win: return down(keys::left_win);
    case right_win: return down(keys::right_win);
    case space: return down(keys::space);
    case tab: return down(keys::tab);
    default: return down(k);
    }
}

bool is_key_pressed(key k) {
    // A new key starts as not down, so one already held at the first ask counts as pressed. The
    // entry is shared: once one caller has been told of a press, another asking for the same value
    // gets false until a later ask finds the key up.
    bool& was_down = pressed_table()[k];
    const bool now = is_key_down(k);
    const bool pressed = now && !was_down;
    was_down = now;
    return pressed;
}

}  // namespace kdsdk::ui::keyboard
