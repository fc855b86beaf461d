#pragma once
// The toolkit's key vocabulary: Windows virtual-key codes on every platform, because the
// settings file stores shortcut keys as such codes. Key events carry them, the keyboard state
// is asked by them, and the widgets compare against them. Letters and digits are their
// capital ASCII codes ('A', '7').

namespace kdsdk::ui::keys {

inline constexpr int tab = 0x09;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int right = 0x27;
inline constexpr int del = 0x2E;
inline constexpr int left_win = 0x5B;
inline constexpr int right_win = 0x5C;
inline constexpr int left_shift = 0xA0;
inline constexpr int right_shift = 0xA1;
inline constexpr int left_ctrl = 0xA2;
inline constexpr int right_ctrl = 0xA3;
inline constexpr int left_alt = 0xA4;
inline constexpr int right_alt = 0xA5;

}  // namespace kdsdk::ui::keys
