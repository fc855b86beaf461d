// The custom shortcut recorder on the headless backend, alone and opened from the preferences
// window's shortcut drop-down: the modifier boxes, the recorded key and its name, and what the
// window takes over from it.

#include <string>
#include <vector>

#include "plugin/preferences/preferences_shortcut_popup.h"
#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::PreferencesShortcutPopup;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

// Key data as the system sends it with a key-down: repeat count 1 and the scan code.
constexpr std::uint32_t key_data(std::uint32_t scan_code) { return 1u | (scan_code << 16); }
constexpr int vk_k = 0x4B, vk_f7 = 0x76;

// Drives a recorder made directly by the test, with the preferences window as its owner. The
// helpers that send input empty the host's queue before they return, so a test can check the popup
// on the next line without a modal loop.
class ShortcutPopupTest : public preferences_fixture {
protected:
    ShortcutPopupTest() {
        // Names are looked up by the whole key data, so an entry must be built with the same
        // key_data() that press() sends: K is 1 | 0x25 << 16 = 0x250001. A scan code without an
        // entry here is a key with no name.
        host.key_names[key_data(0x25)] = "K";
        host.key_names[key_data(0x41)] = "F7";
    }
    // Without an argument the popup starts from the fixture's live settings, whose custom key is
    // -1, meaning none recorded. Going through parent_window() makes sure that the owner exists
    // first.
    std::unique_ptr<PreferencesShortcutPopup> popup(const quorix::EffectsSettings* s = nullptr) {
        return std::make_unique<PreferencesShortcutPopup>(parent_window(), kdsdk::_vec2<int>{500, 400},
                                                          s ? s : &settings, &palette().color_schemes()[0]);
    }
    ui::window& parent_window() { return window(); }
    void press(PreferencesShortcutPopup& p, int vk, std::uint32_t scan) {
        host.post_key(p, vk, key_data(scan));
        host.dispatch_all();
    }
    void click(ui::widget& w) {
        post_click(w);
        host.dispatch_all();
    }
    // The order is key, Ctrl, Alt, Shift, Win, so Ctrl + Alt + K reads {0x4B, 1, 1, 0, 0}.
    static std::vector<int> result(const PreferencesShortcutPopup& p) {
        return {p.key(), p.key_ctrl(), p.key_alt(), p.key_shift(), p.key_win()};
    }
};

TEST_F(ShortcutPopupTest, OpensWithCtrlTickedNoKeyAndOkDisabled) {
    auto p = popup();
    // The unchecked cast holds only because these tests run on the headless backend.
    auto& n = static_cast<ui::headless::headless_window&>(p->native());
    EXPECT_EQ(n.title(), "Custom Shortcut Key");
    EXPECT_EQ(n.flags(), 0);
    // The position given to the constructor is the popup's centre: 500 - 300 / 2 = 350 and 400 -
    // 140 / 2 = 330.
    EXPECT_EQ(n.device_rect(), (kdsdk::ivec4{350, 330, 300, 140}));
    EXPECT_EQ(p->owner(), prefs.get());
    EXPECT_TRUE(p->ctrl_box.is_selected());
    EXPECT_FALSE(p->alt_box.is_selected() || p->shift_box.is_selected() || p->win_box.is_selected());
    EXPECT_FALSE(p->win_box.is_visible());
    // With no key recorded the label is just the modifier prefix, trailing plus sign included.
    EXPECT_EQ(p->key_label.text(), "CTRL + ");
    EXPECT_EQ(p->note_label.text(), "Note: Some shortcuts may conflict with your life.");
    EXPECT_FALSE(p->ok_button.is_enabled());
    // The two buttons share the 300 units of width with margins and a gap of 10: 10 + 135 + 10 +
    // 135 + 10.
    EXPECT_EQ(p->ok_button.rect(), (kdsdk::ivec4{10, 110, 135, 20}));
    EXPECT_EQ(p->cancel_button.rect(), (kdsdk::ivec4{155, 110, 135, 20}));
    EXPECT_EQ(p->focused_widget(), &p->key_label);
}

TEST_F(ShortcutPopupTest, TickingAltAndPressingKRecordsTheCombinationAndItsName) {
    auto p = popup();
    click(p->alt_box);
    EXPECT_EQ(p->key_label.text(), "CTRL + ALT + ");
    press(*p, vk_k, 0x25);
    EXPECT_EQ(p->key_label.text(), "CTRL + ALT + K");
    EXPECT_TRUE(p->ok_button.is_enabled());
    EXPECT_EQ(result(*p), (std::vector<int>{0x4B, 1, 1, 0, 0}));
    EXPECT_EQ(p->key_name(), "K");
    // The focus went back to the text: Space cannot toggle a box by accident.
    EXPECT_EQ(p->focused_widget(), &p->key_label);
    // The click has to be queued before show_modal(), which blocks until the popup ends; the task
    // then runs inside its loop.
    host.post_task([&] { click(p->ok_button); });
    EXPECT_EQ(p->show_modal(), 1);
}

TEST_F(ShortcutPopupTest, ModifierKeysAloneChangeNothing) {
    auto p = popup();
    // A key is recorded first, so that a modifier wrongly taken as the key would replace it
    // visibly.
    press(*p, vk_k, 0x25);
    // These are the virtual-key codes of Shift, Ctrl, Alt and the left and right Windows keys.
    for (int vk : {16, 17, 18, 91, 92}) {
        SCOPED_TRACE(vk);
        // Giving the modifier a name rules out that it is ignored merely for having none.
        host.key_names[key_data(0x2A)] = "Shift";
        press(*p, vk, 0x2A);
        EXPECT_EQ(p->key_label.text(), "CTRL + K");
        EXPECT_EQ(result(*p), (std::vector<int>{0x4B, 1, 0, 0, 0}));
    }
}

TEST_F(ShortcutPopupTest, AKeyTheSystemCannotNameIsRecordedWithAnEmptyName) {
    auto p = popup();
    press(*p, 0xE9, 0x7F);
    EXPECT_EQ(p->key(), 0xE9);
    EXPECT_EQ(p->key_name(), "");
    EXPECT_EQ(p->key_label.text(), "CTRL + ");
    // OK depends on the key code, not on the name, so a nameless key can still be accepted
    // although the label looks as if nothing was recorded.
    EXPECT_TRUE(p->ok_button.is_enabled());
}

TEST_F(ShortcutPopupTest, TheLastTickedBoxCannotBeUntickedAndTheBoxesChangeARecordedKey) {
    auto p = popup();
    // Ctrl is the only ticked box here, so the click leaves it ticked and a shortcut keeps at
    // least one modifier.
    click(p->ctrl_box);
    EXPECT_TRUE(p->ctrl_box.is_selected());
    EXPECT_EQ(p->key_label.text(), "CTRL + ");
    press(*p, vk_f7, 0x41);
    // Shift must be ticked before Ctrl is unticked. The other way round, Ctrl would be the last
    // box and refuse, and the label would end as CTRL + SHIFT + F7.
    click(p->shift_box);
    click(p->ctrl_box);
    EXPECT_EQ(p->key_label.text(), "SHIFT + F7");
    EXPECT_EQ(result(*p), (std::vector<int>{vk_f7, 0, 0, 1, 0}));
    click(p->shift_box);  // the only one left
    EXPECT_TRUE(p->shift_box.is_selected());
    EXPECT_EQ(result(*p), (std::vector<int>{vk_f7, 0, 0, 1, 0}));
}

TEST_F(ShortcutPopupTest, StartsFromTheStoredShortcutIncludingTheHiddenWinFlag) {
    quorix::EffectsSettings s;
    s.custom_key = vk_f7;
    s.custom_ctrl = 0;
    s.custom_alt = 1;
    s.custom_shift = 0;
    // The user cannot see or click the Win box, yet a stored flag still ticks it and counts in the
    // label and the result, so opening the recorder does not drop it.
    s.custom_win = 1;
    s.custom_key_name = "F7";
    auto p = popup(&s);
    EXPECT_FALSE(p->ctrl_box.is_selected());
    EXPECT_TRUE(p->alt_box.is_selected());
    EXPECT_TRUE(p->win_box.is_selected());
    EXPECT_EQ(p->key_label.text(), "ALT + WIN + F7");
    EXPECT_TRUE(p->ok_button.is_enabled());
    EXPECT_EQ(result(*p), (std::vector<int>{vk_f7, 0, 1, 0, 1}));
}

TEST_F(ShortcutPopupTest, CancelAndTheCaptionsCloseEndWithZero) {
    for (bool by_close : {false, true}) {
        auto p = popup();
        // The task runs within show_modal() below, in the same round of the loop, so the popup it
        // refers to is still alive.
        host.post_task([&, by_close] {
            if (by_close)
                host.post_close(*p);
            else
                click(p->cancel_button);
        });
        EXPECT_EQ(p->show_modal(), 0);
    }
}

// Reaches the recorder the way a user does, through the preferences window, to check what the
// window writes into the settings copy after the recorder ends.
class ShortcutChoice : public ShortcutPopupTest {
protected:
    // Chooses an item of the window's shortcut drop-down from its list; `in_popup` runs in the
    // recorder's modal loop when it opens.
    void choose(int id, std::function<void(PreferencesShortcutPopup&)> in_popup = {}) {
        PreferencesWindow& w = window();
        // The answer is queued ahead of the click, since the list opens and needs its choice while
        // dispatch_all() runs.
        host.menu_answers.push_back(id);
        post_click(w.shortcut_box);
        if (in_popup) {
            // This task must come after the click in the queue: the click opens the recorder, and
            // the recorder's own loop then runs the task. Queued earlier, it would find no window
            // of that title.
            host.post_task([this, in_popup] {
                auto* p = dynamic_cast<PreferencesShortcutPopup*>(find_window("Custom Shortcut Key"));
                // A failed assertion leaves only this lambda, not the test, and popups is then not
                // counted up. That is why a caller can check the count afterwards.
                ASSERT_NE(p, nullptr);
                ++popups;
                in_popup(*p);
            });
        }
        host.dispatch_all();
    }
    int popups = 0;
};

TEST_F(ShortcutChoice, ARecordedShortcutLandsInTheCopyAndNamesTheCustomItem) {
    // Set before choose() builds the window, because the copy is taken from the live settings at
    // that point.
    settings.shortcut = 1;
    choose(4, [this](PreferencesShortcutPopup& p) {
        press(p, vk_k, 0x25);
        click(p.ok_button);
    });
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(settings_copy.shortcut, 4);
    EXPECT_EQ(settings_copy.custom_key, vk_k);
    EXPECT_EQ(settings_copy.custom_ctrl, 1);
    EXPECT_EQ(settings_copy.custom_alt + settings_copy.custom_shift + settings_copy.custom_win, 0);
    EXPECT_EQ(settings_copy.custom_key_name, "K");
    EXPECT_EQ(window().shortcut_box.items()[4].text, "Custom| CTRL + K");
    // The accepted choice becomes the one a later cancelled recorder would go back to.
    EXPECT_EQ(window().previous_shortcut(), 4);
    EXPECT_EQ(settings.shortcut, 1);  // the live record waits for OK
    EXPECT_EQ(settings.custom_key, -1);
}

TEST_F(ShortcutChoice, ACancelledRecorderPutsThePreviousChoiceBack) {
    struct row {
        std::int32_t stored;
        int shown;
    };
    // A stored choice no item carries comes back as it was, shown as the default.
    for (const row& r : {row{2, 2}, row{7, 0}}) {
        SCOPED_TRACE(r.stored);
        // Dropping the window makes the next window() call build a new one from the changed
        // settings.
        prefs.reset();
        settings.shortcut = r.stored;
        choose(4, [this](PreferencesShortcutPopup& p) { click(p.cancel_button); });
        // For the stored 7 the copy returns to 7 while the box shows item 0. Writing the shown
        // index back would lose the stored value.
        EXPECT_EQ(settings_copy.shortcut, r.stored);
        EXPECT_EQ(window().shortcut_box.selected_index(), r.shown);
        EXPECT_EQ(window().previous_shortcut(), r.stored);
        EXPECT_EQ(settings_copy.custom_key, -1);
        EXPECT_EQ(window().shortcut_box.items()[4].text, "Custom");
    }
}

TEST_F(ShortcutChoice, OtherChoicesAndKeyboardStepsOnlyUpdateTheCopy) {
    choose(3);
    EXPECT_EQ(settings_copy.shortcut, 3);
    EXPECT_EQ(window().previous_shortcut(), 3);
    // Down from Shift + Tab lands on Custom without opening the recorder.
    window().set_focus(&window().shortcut_box, ui::focus_program);
    // Key 40 is the Down arrow. It goes to the focused widget, hence the set_focus() before it.
    host.post_key(window(), 40);
    host.dispatch_all();
    EXPECT_EQ(settings_copy.shortcut, 4);
    EXPECT_EQ(find_window("Custom Shortcut Key"), nullptr);
    // Stepping onto Custom does not move the previous choice, so it still names the last choice
    // made from the list, 3.
    EXPECT_EQ(window().previous_shortcut(), 3);
}

}  // namespace
