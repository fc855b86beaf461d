/*
 * Checks key queries against a set of held keys that the test controls, so no real keyboard is
 * needed. is_key_down answers for the present moment and resolves pseudo keys such as any_ctrl to
 * their left and right codes, while is_key_pressed remembers earlier answers and reports each
 * press once. The last tests drop the key source and let the question fall through to the
 * installed platform.
 */
#include "kdsdk/ui/keyboard.h"

#include <gtest/gtest.h>

#include <set>

#include "kdsdk/ui/headless/headless.h"

namespace {

namespace kb = kdsdk::ui::keyboard;

// Windows virtual-key codes. Modifiers are listed by side, so a case can hold just one of a pair.
enum : int {
    vk_tab = 0x09,
    vk_space = 0x20,
    vk_a = 'A',
    vk_lwin = 0x5B,
    vk_rwin = 0x5C,
    vk_lshift = 0xA0,
    vk_rshift = 0xA1,
    vk_lcontrol = 0xA2,
    vk_rcontrol = 0xA3,
    vk_lmenu = 0xA4,
    vk_rmenu = 0xA5,
};

// A keyboard whose held keys the test chooses.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        kb::set_key_source([this](int vk) { return held.count(vk) != 0; });
    }
    // The source captures the fixture, so it has to be unset before the fixture is destroyed.
    void TearDown() override { kb::set_key_source(nullptr); }

    std::set<int> held;
};

TEST_F(Keyboard, PseudoKeysTestTheirSides) {
    // Right Alt cancels any_ctrl but not left_ctrl: with left Ctrl and right Alt held, the first
    // is up and the second down. Left Alt cancels neither.
    const struct {
        kb::key key;
        std::set<int> held;
        bool down;
    } cases[] = {
        {kb::any_ctrl, {vk_lcontrol}, true},
        {kb::any_ctrl, {vk_rcontrol}, true},
        {kb::any_ctrl, {vk_lcontrol, vk_rmenu}, false},  // AltGr is never Ctrl
        {kb::any_ctrl, {vk_rcontrol, vk_rmenu}, false},
        {kb::any_ctrl, {vk_lcontrol, vk_lmenu}, true},
        {kb::left_ctrl, {vk_lcontrol, vk_rmenu}, true},
        {kb::left_ctrl, {vk_rcontrol}, false},
        {kb::right_ctrl, {vk_rcontrol}, true},
        {kb::any_shift, {vk_rshift}, true},
        {kb::left_shift, {vk_rshift}, false},
        {kb::right_shift, {vk_rshift}, true},
        {kb::any_alt, {vk_lmenu}, true},
        {kb::left_alt, {vk_rmenu}, false},
        {kb::right_alt, {vk_rmenu}, true},
        {kb::any_win, {vk_rwin}, true},
        {kb::left_win, {vk_lwin}, true},
        {kb::right_win, {vk_lwin}, false},
        {kb::space, {vk_space}, true},
        {kb::tab, {vk_tab}, true},
        {kb::tab, {}, false},
        {vk_a, {vk_a}, true},
        {vk_a, {vk_space}, false},
    };
    for (const auto& c : cases) {
        // Replaces the whole set, so no key stays held from the row before.
        held = c.held;
        EXPECT_EQ(kb::is_key_down(c.key), c.down) << "key " << c.key << " with " << c.held.size() << " held";
    }
}

TEST_F(Keyboard, PressedOncePerPress) {
    const kb::key key = 'Q';
    EXPECT_FALSE(kb::is_key_pressed(key));
    held = {'Q'};
    EXPECT_TRUE(kb::is_key_pressed(key));
    // Holding the key is not a new press, however often it is polled.
    for (int poll = 0; poll < 5; ++poll) EXPECT_FALSE(kb::is_key_pressed(key)) << poll;
    held.clear();
    // This poll sees the key up, which lets the next one count as a new press.
    EXPECT_FALSE(kb::is_key_pressed(key));
    held = {'Q'};
    EXPECT_TRUE(kb::is_key_pressed(key));
}

TEST_F(Keyboard, KeyAlreadyDownAtTheFirstAskCountsAsPressed) {
    // A key the other tests here leave alone, so this is its first ask. With no earlier state to
    // compare, being down counts as a press.
    held = {'W'};
    EXPECT_TRUE(kb::is_key_pressed('W'));
    EXPECT_FALSE(kb::is_key_pressed('W'));
}

TEST_F(Keyboard, PseudoKeysAndPlainCodesAreTrackedApart) {
    held = {vk_space};
    EXPECT_TRUE(kb::is_key_pressed(kb::space));
    EXPECT_TRUE(kb::is_key_pressed(vk_space));  // its own entry: a first press too
    EXPECT_FALSE(kb::is_key_pressed(kb::space));
    EXPECT_FALSE(kb::is_key_pressed(vk_space));
}

TEST(KeyboardSource, WithoutASourceTheSystemIsAsked) {
    kb::set_key_source(nullptr);
    // Nothing is held in the test process (and nothing at all on POSIX).
    EXPECT_FALSE(kb::is_key_down('Z'));
    EXPECT_FALSE(kb::is_key_down(kb::any_ctrl));
}

// Without a key source the keyboard asks the installed platform; a platform made while another
// is installed puts the outer one back when it goes.
TEST(KeyboardPlatform, KeyStateComesFromTheInstalledPlatform) {
    struct held_platform : kdsdk::ui::headless::platform {
        explicit held_platform(int vk) : vk(vk) {}
        bool is_key_down(int virtual_key) override { return virtual_key == vk; }
        int vk;
    };
    // A key source left in place would answer before the platform is asked.
    kb::set_key_source(nullptr);
    EXPECT_FALSE(kb::is_key_down(vk_a));  // nothing installed: every key is up
    {
        held_platform outer(vk_a);
        EXPECT_TRUE(kb::is_key_down(vk_a));
        {
            held_platform inner(vk_lshift);
            EXPECT_FALSE(kb::is_key_down(vk_a));
            // any_shift asks the platform about the single sides, and this one reports only the
            // left.
            EXPECT_TRUE(kb::is_key_down(kb::any_shift));
        }
        EXPECT_EQ(kdsdk::ui::installed_platform(), &outer);
        EXPECT_TRUE(kb::is_key_down(vk_a));
    }
    EXPECT_EQ(kdsdk::ui::installed_platform(), nullptr);
    EXPECT_FALSE(kb::is_key_down(vk_a));
}

}  // namespace
