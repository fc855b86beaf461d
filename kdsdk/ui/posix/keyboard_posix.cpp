#include "kdsdk/ui/detail/keyboard_platform.h"

namespace kdsdk::ui::keyboard::detail {

// No system key state here: every key is up unless a key source is installed.
bool system_key_down(int) { return false; }

}  // namespace kdsdk::ui::keyboard::detail
