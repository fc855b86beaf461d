#pragma once

namespace kdsdk::ui::keyboard::detail {

// The platform's own answer for a plain virtual-key code: GetKeyState on Windows, "up"
// where there is no system source.
bool system_key_down(int virtual_key);

}  // namespace kdsdk::ui::keyboard::detail
