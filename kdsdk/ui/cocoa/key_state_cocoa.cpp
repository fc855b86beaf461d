#include "kdsdk/ui/cocoa/key_state_cocoa.h"

namespace kdsdk::ui::cocoa {

namespace {

constexpr std::uint16_t none = 0xFFFF;

// macOS virtual key codes of the ANSI keyboard, indexed by letter and by digit.
constexpr std::uint16_t mac_letters[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                           45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
constexpr std::uint16_t mac_digits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::uint16_t mac_function_keys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

struct pair_entry {
    int windows;
    mac_keys mac;
};

constexpr pair_entry named_keys[] = {
    {0x08, {51, none}},   // Backspace: Delete
    {0x09, {48, none}},   // Tab
    {0x0D, {36, none}},   // Return
    {0x10, {56, 60}},     // Shift, either
    {0x11, {59, 62}},     // Control, either
    {0x12, {58, 61}},     // Alt: Option, either
    {0x14, {57, none}},   // Caps Lock
    {0x1B, {53, none}},   // Escape
    {0x20, {49, none}},   // Space
    {0x21, {116, none}},  // Page Up
    {0x22, {121, none}},  // Page Down
    {0x23, {119, none}},  // End
    {0x24, {115, none}},  // Home
    {0x25, {123, none}},  // Left
    {0x26, {126, none}},  // Up
    {0x27, {124, none}},  // Right
    {0x28, {125, none}},  // Down
    {0x2E, {117, none}},  // Delete: Forward Delete
    {0x5B, {55, none}},   // left Windows key: Command
    {0x5C, {54, none}},   // right Windows key: right Command
    {0xA0, {56, none}},   // left Shift
    {0xA1, {60, none}},   // right Shift
    {0xA2, {59, none}},   // left Control
    {0xA3, {62, none}},   // right Control
    {0xA4, {58, none}},   // left Alt: Option
    {0xA5, {61, none}},   // right Alt: right Option
    {0xBA, {41, none}},   // ;
    {0xBB, {24, none}},   // =
    {0xBC, {43, none}},   // ,
    {0xBD, {27, none}},   // -
    {0xBE, {47, none}},   // .
    {0xBF, {44, none}},   // /
    {0xC0, {50, none}},   // `
    {0xDB, {33, none}},   // [
    {0xDC, {42, none}},   // backslash
    {0xDD, {30, none}},   // ]
    {0xDE, {39, none}},   // '
};

}  // namespace

mac_keys mac_keys_of(int vk) {
    if (vk >= 'A' && vk <= 'Z') return {mac_letters[vk - 'A'], none};
    if (vk >= '0' && vk <= '9') return {mac_digits[vk - '0'], none};
    if (vk >= 0x70 && vk <= 0x7B) return {mac_function_keys[vk - 0x70], none};
    for (const pair_entry& e : named_keys) {
        if (e.windows == vk) return e.mac;
    }
    return {};
}

bool windows_key_down(int vk, bool (*mac_key_down)(std::uint16_t)) {
    const mac_keys keys = mac_keys_of(vk);
    if (keys.first != none && mac_key_down(keys.first)) return true;
    return keys.second != none && mac_key_down(keys.second);
}

}  // namespace kdsdk::ui::cocoa
