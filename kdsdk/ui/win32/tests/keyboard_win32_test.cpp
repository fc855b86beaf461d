// The default key source is the installed Win32 platform: the thread's own key state, as
// GetKeyState reports it.

#include <gtest/gtest.h>

#include <windows.h>

#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/win32/win32_platform.h"

namespace {

namespace kb = kdsdk::ui::keyboard;

// Every hold() replaces the thread's whole 256-entry key table, so each test starts from the table
// kept in SetUp and gives it back in TearDown.
class ThreadKeyState : public ::testing::Test {
protected:
    void SetUp() override {
        kb::set_key_source(nullptr);
        ASSERT_TRUE(GetKeyboardState(saved_));
    }
    void TearDown() override { SetKeyboardState(saved_); }

    void hold(std::initializer_list<int> keys) {
        // Starting from zeros lifts every key an earlier hold() pressed. 0x80 is the high bit that
        // marks a key as down.
        BYTE state[256] = {};
        for (int k : keys) state[k] = 0x80;
        ASSERT_TRUE(SetKeyboardState(state));
    }

    BYTE saved_[256] = {};
    kdsdk::ui::win32::platform host;
};

TEST_F(ThreadKeyState, AltGrIsNotCtrlButLeftCtrl) {
    // AltGr arrives as left Ctrl plus right Alt. The sided and the neutral codes are both listed
    // because the table is stored exactly as given.
    hold({VK_LCONTROL, VK_CONTROL, VK_RMENU, VK_MENU});
    EXPECT_FALSE(kb::is_key_down(kb::any_ctrl));
    EXPECT_TRUE(kb::is_key_down(kb::left_ctrl));
    EXPECT_TRUE(kb::is_key_down(kb::right_alt));
    hold({VK_RCONTROL, VK_CONTROL, VK_SPACE});
    EXPECT_TRUE(kb::is_key_down(kb::any_ctrl));
    EXPECT_TRUE(kb::is_key_down(kb::space));
    EXPECT_TRUE(kb::is_key_down(VK_SPACE));
    EXPECT_FALSE(kb::is_key_down(kb::any_shift));
}

TEST_F(ThreadKeyState, PressedFollowsTheStateTable) {
    hold({});
    EXPECT_FALSE(kb::is_key_pressed(VK_F7));
    hold({VK_F7});
    EXPECT_TRUE(kb::is_key_pressed(VK_F7));
    // A press is reported once: the table has not changed since the call before.
    EXPECT_FALSE(kb::is_key_pressed(VK_F7));
}

}  // namespace
