#pragma once
// Keyboard state outside the event flow: whether a key is held, and whether it has just been
// pressed. Used by the host's idle polling and the window's Tab handling.

#include <cstdint>
#include <functional>
#include <string>

namespace kdsdk::ui::keyboard {

// 0..255: Windows virtual-key codes (kdsdk/ui/keys.h). Negative values are pseudo keys.
using key = std::int32_t;

inline constexpr key any_ctrl = -100;  // either Ctrl, but never AltGr (right Alt)
inline constexpr key left_ctrl = -99;
inline constexpr key right_ctrl = -98;
inline constexpr key any_shift = -97;
inline constexpr key left_shift = -96;
inline constexpr key right_shift = -95;
inline constexpr key any_alt = -94;
inline constexpr key left_alt = -93;
inline constexpr key right_alt = -92;
inline constexpr key any_win = -91;
inline constexpr key left_win = -90;
inline constexpr key right_win = -89;
inline constexpr key space = -88;
inline constexpr key tab = -87;

bool is_key_down(key k);
// The name of the key a key message's platform data describes (the high 32 bits of event 9's
// parameter), UTF-8; empty when no platform is installed or the system knows no name.
std::string key_name(std::uint32_t key_data);
// True exactly once per press: down now and not down at the previous ask for the same value.
bool is_key_pressed(key k);

// Where the state of a plain virtual-key code comes from. The default is the installed
// platform's key state; with no platform installed every key is up. Tests install their own.
// nullptr restores the default.
using key_source = std::function<bool(int virtual_key)>;
void set_key_source(key_source source);

}  // namespace kdsdk::ui::keyboard
