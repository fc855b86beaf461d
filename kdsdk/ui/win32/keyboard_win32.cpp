#include <windows.h>

#include "kdsdk/ui/detail/keyboard_platform.h"

namespace kdsdk::ui::keyboard::detail {

// The state as of the last message this thread took from its queue, not the physical state.
bool system_key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace kdsdk::ui::keyboard::detail
