// Shortcut polling against the thread's real keyboard state (what GetKeyState reads).

#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "kdsdk/ui/win32/win32_platform.h"
#include "plugin/core/shortcut.h"

namespace {

// Replaces the thread's whole key table, so any key not listed is up. Each call therefore
// describes the full keyboard, not a change to it.
void hold(const std::vector<int>& keys) {
    BYTE state[256] = {};
    for (int vk : keys) {
        // The high bit of an entry marks the key as down.
        state[vk] = 0x80;
        // Windows does not derive the general modifier codes from the left and right ones in a
        // table set this way, so both are marked. Without this, a check of VK_CONTROL would find
        // the key up.
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) state[VK_CONTROL] = 0x80;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) state[VK_SHIFT] = 0x80;
        if (vk == VK_LMENU || vk == VK_RMENU) state[VK_MENU] = 0x80;
    }
    ASSERT_TRUE(SetKeyboardState(state));
}

// Choice 4 is the one that uses the custom fields; each modifier is 1 if it must be held and 0 if
// it must not.
quorix::EffectsSettings custom(int key, int ctrl, int alt, int shift, int win) {
    quorix::EffectsSettings s;
    s.shortcut = 4;
    s.custom_key = key;
    s.custom_ctrl = ctrl;
    s.custom_alt = alt;
    s.custom_shift = shift;
    s.custom_win = win;
    return s;
}

quorix::EffectsSettings choice(int c) {
    quorix::EffectsSettings s;
    s.shortcut = c;
    return s;
}

// Polls once per key set, starting from all keys up; counts how often the shortcut fired.
int fired(const quorix::EffectsSettings& s, const std::vector<std::vector<int>>& sequence) {
    // The keyboard reads the key state through the toolkit's installed backend.
    const kdsdk::ui::win32::platform ui;
    // The polling remembers keys between calls, so one poll with all keys up gives each case the
    // same start.
    hold({});
    quorix::poll_palette_shortcut(s);
    int n = 0;
    for (const auto& keys : sequence) {
        hold(keys);
        n += quorix::poll_palette_shortcut(s) ? 1 : 0;
    }
    // Released and polled again, so a combination still held at the end does not carry over into
    // the next case.
    hold({});
    quorix::poll_palette_shortcut(s);
    return n;
}

TEST(ShortcutPolling, ChoicesAndModifiers) {
    const int ctrl = VK_LCONTROL, shift = VK_LSHIFT, alt = VK_LMENU, win = VK_LWIN;
    const int space = VK_SPACE, tab = VK_TAB, k = 'K';
    const struct {
        const char* name;
        quorix::EffectsSettings shortcut;
        // Each inner list holds the keys down at one poll. In {space}, {ctrl, space}, {ctrl},
        // {ctrl, space} only the last poll fires: space was already down when Ctrl joined it, and
        // had to go up before it could count as a new press.
        std::vector<std::vector<int>> sequence;
        int expected;
    } cases[] = {
        {"0: Ctrl+Space", choice(0), {{ctrl, space}}, 1},
        {"0: other modifiers are not looked at", choice(0), {{ctrl, alt, shift, space}}, 1},
        {"0: AltGr still holds left Ctrl", choice(0), {{ctrl, VK_RMENU, space}}, 1},
        {"0: Ctrl+Tab is not it", choice(0), {{ctrl, tab}}, 0},
        {"1: Shift+Space", choice(1), {{VK_RSHIFT, space}}, 1},
        {"1: Ctrl+Space is not it", choice(1), {{ctrl, space}}, 0},
        {"2: Ctrl+Tab", choice(2), {{ctrl, tab}}, 1},
        {"3: Shift+Tab", choice(3), {{shift, tab}}, 1},
        {"3: Shift+Space is not it", choice(3), {{shift, space}}, 0},
        {"4: Ctrl+K", custom(k, 1, 0, 0, 0), {{ctrl, k}}, 1},
        {"4: Ctrl+Shift+K does not match Ctrl+K", custom(k, 1, 0, 0, 0), {{ctrl, shift, k}}, 0},
        {"4: K alone does not match Ctrl+K", custom(k, 1, 0, 0, 0), {{k}}, 0},
        {"4: right Ctrl counts", custom(k, 1, 0, 0, 0), {{VK_RCONTROL, k}}, 1},
        {"4: all four modifiers", custom(k, 1, 1, 1, 1), {{ctrl, alt, shift, win, k}}, 1},
        {"4: Alt+Win+K needs no Ctrl", custom(k, 0, 1, 0, 1), {{alt, VK_RWIN, k}}, 1},
        {"4: no key recorded never fires", custom(-1, 1, 0, 0, 0), {{ctrl, k}, {ctrl, space}}, 0},
        {"4: a pseudo-key value never fires", custom(-88, 1, 0, 0, 0), {{ctrl, space}}, 0},
        {"unknown choice never fires", choice(5), {{ctrl, space}, {shift, space}}, 0},
        {"held key fires once", choice(0), {{ctrl, space}, {ctrl, space}, {ctrl, space}}, 1},
        {"key first, modifier later", choice(0), {{space}, {ctrl, space}}, 0},
        {"key first, then pressed again", choice(0), {{space}, {ctrl, space}, {ctrl}, {ctrl, space}}, 1},
        {"custom key first, modifier later", custom(k, 1, 0, 0, 0), {{k}, {ctrl, k}}, 0},
    };
    // Choices 0 to 3 ask only for their own modifier and ignore the rest, while choice 4 compares
    // all four, which is why an extra Shift stops Ctrl+K but not Ctrl+Space.
    for (const auto& c : cases) EXPECT_EQ(fired(c.shortcut, c.sequence), c.expected) << c.name;
}

}  // namespace
