#pragma once
// The key state of the Cocoa backend. The toolkit asks for Windows virtual-key codes (the
// pseudo keys are resolved above the seam the same way on every platform); macOS answers
// for its own virtual key codes. Plain C++: the table is tested without AppKit.

#include <cstdint>

namespace kdsdk::ui::cocoa {

// The macOS virtual key codes of a Windows virtual-key code: up to two (either Shift, either
// Control, either Option for the generic modifier codes), 0xFFFF for none.
struct mac_keys {
    std::uint16_t first = 0xFFFF;
    std::uint16_t second = 0xFFFF;
};
mac_keys mac_keys_of(int windows_virtual_key);

// Down when any of its macOS keys is down; keys without one on a Mac keyboard are up.
bool windows_key_down(int windows_virtual_key, bool (*mac_key_down)(std::uint16_t));

}  // namespace kdsdk::ui::cocoa
