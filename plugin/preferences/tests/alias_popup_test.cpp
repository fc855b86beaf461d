// "Add Alias" on the headless platform: its controls, the answers of Enter, the buttons,
// Escape and the caption, and its colours in both schemes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/preferences/preferences_alias_popup.h"
#include "plugin/preferences/tests/popup_test_support.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using quorix::EffectsColorScheme;
using quorix::PreferencesAliasPopup;

// Sent with post_key as a key press. The escape character typed as "\x1B" has the same value but
// arrives through post_char, so the popup has to answer both routes.
constexpr int vk_escape = 0x1B;

class AliasPopup : public ::testing::Test {
protected:
    AliasPopup() {
        // The key source is set outside this fixture and outlives it. Reporting each key as up
        // keeps the real keyboard's state out of the tests, and the destructor puts nullptr back
        // so the stub does not reach later tests.
        ui::keyboard::set_key_source([](int) { return false; });
        owner.create("Preferences", {200, 150, 1000, 568}, 0x07);
        owner.show(true);
    }
    ~AliasPopup() override { ui::keyboard::set_key_source(nullptr); }

    // An unchecked downcast, valid because the platform in use is the headless one.
    ui::headless::headless_window& native(ui::window& w) {
        return static_cast<ui::headless::headless_window&>(w.native());
    }
    // Each byte is posted as one character, so this suits ASCII text only; '\b', '\r' and '\x1B'
    // travel the same way.
    void type(ui::window& w, const std::string& s) {
        for (char c : s) host.post_char(w, static_cast<char16_t>(c));
    }
    // This only queues the events. They are handled once a modal loop or dispatch_all runs.
    void click(ui::window& w, kdsdk::_vec2<int> at) {
        host.post_mouse_move(w, at);
        host.post_mouse_down(w, at);
        host.post_mouse_up(w, at);
    }

    // Declared ahead of owner so that it is constructed first and destroyed last.
    ui::headless::platform host;
    ui::window owner;
    std::vector<EffectsColorScheme> schemes = quorix::build_color_schemes();
};

TEST_F(AliasPopup, StandsWithItsFieldFocusedOnTheInitialText) {
    PreferencesAliasPopup p(owner, "blurry");
    EXPECT_EQ(native(p).title(), "Add Alias");
    EXPECT_EQ(native(p).flags(), 0);
    EXPECT_EQ(native(p).parent(), &native(owner));
    // The controls fill this size with margins of 10: the field ends at 10 + 280 = 290, the
    // buttons leave a gap of 20 between 140 and 160, and 45 + 20 + 10 gives the height of 75.
    EXPECT_EQ(p.get_client_rect().w, 300);
    EXPECT_EQ(p.get_client_rect().h, 75);
    EXPECT_EQ(p.alias_box.rect(), (ivec4{10, 10, 280, 25}));
    EXPECT_EQ(p.ok_button.rect(), (ivec4{10, 45, 130, 20}));
    EXPECT_EQ(p.cancel_button.rect(), (ivec4{160, 45, 130, 20}));
    EXPECT_EQ(p.ok_button.text(), "OK");
    EXPECT_EQ(p.cancel_button.text(), "Cancel");
    EXPECT_EQ(p.alias_box.get_text(), "blurry");
    EXPECT_EQ(p.focused_widget(), &p.alias_box.inside);
    EXPECT_EQ(p.alias_box.theme().get_style<std::string>("input_font_name"), "Arial");
    EXPECT_EQ(p.alias_box.theme().get_style<float>("input_font_size"), 15.0f);
    EXPECT_EQ(p.ok_button.theme().get_style<float>("button_font_size"), 12.0f);
    EXPECT_EQ(p.cancel_button.theme().get_style<vec4>("button_border_color_focus"), (vec4{0, 0, 0, 0}));
}

TEST_F(AliasPopup, EnterAndOkAnswerOneCancelEscapeAndCloseZero) {
    // Button centres: 10 + 130 / 2 = 75 and 160 + 130 / 2 = 225 across, 45 + 20 / 2 = 55 down.
    const kdsdk::_vec2<int> ok{75, 55}, cancel{225, 55};
    struct row {
        const char* what;
        std::string typed;
        // These names are scoped to row, so a plain ok or cancel in the switch below still means
        // the click point.
        enum { enter, ok, cancel, escape_char, escape_key, close } then;
        int result;
        // Null where the popup is cancelled; the field's text is then not compared.
        const char* text;
    };
    // Typing adds to the initial text, which shows that the caret starts at its end with nothing
    // selected. Six backspaces clear the six letters of "blurry", and an empty alias is still
    // answered with 1.
    const row rows[] = {
        {"Enter", " soft", row::enter, 1, "blurry soft"},
        {"OK", "", row::ok, 1, "blurry"},
        {"Enter on an emptied field", std::string(6, '\b'), row::enter, 1, ""},
        {"Cancel", "x", row::cancel, 0, nullptr},
        {"the escape character", "x", row::escape_char, 0, nullptr},
        {"the Escape key", "x", row::escape_key, 0, nullptr},
        {"the caption's close", "x", row::close, 0, nullptr},
    };
    // The whole input is queued before show_modal starts its loop, so a row's last step must be
    // one that ends the popup.
    for (const row& r : rows) {
        PreferencesAliasPopup p(owner, "blurry");
        p.set_colors(schemes[0]);
        host.post_event(p, ui::event_type::focus_gained);
        type(p, r.typed);
        switch (r.then) {
        case row::enter: type(p, "\r"); break;
        case row::ok: click(p, ok); break;
        case row::cancel: click(p, cancel); break;
        case row::escape_char: type(p, "\x1B"); break;
        case row::escape_key: host.post_key(p, vk_escape); break;
        case row::close: host.post_close(p); break;
        }
        EXPECT_EQ(p.show_modal(), r.result) << r.what;
        if (r.text) {
            EXPECT_EQ(p.alias_box.get_text(), r.text) << r.what;
        }
        EXPECT_FALSE(native(p).visible()) << r.what;
        EXPECT_TRUE(native(owner).system_enabled()) << r.what;
        // Drains what is still queued while p exists, so the next row starts with an empty queue.
        host.dispatch_all();
    }
}

TEST_F(AliasPopup, TakesTheColoursOfEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        PreferencesAliasPopup p(owner, "");
        p.set_colors(s);
        p.show(true);
        host.dispatch_all();
        auto& d = static_cast<ui::headless::headless_drawer&>(p.drawer()->native());
        // The events of showing the window are dispatched before this, so after clearing, the log
        // holds just the forced repaint below.
        d.log.clear();
        p.root().update(true);
        EXPECT_TRUE(qx_prefs_test::has(d.log, qx_prefs_test::rect({0, 0, 300, 75}, s.prefs_back_color))) << s.id;
        // The empty field shows its placeholder in the hint colour, even while focused.
        EXPECT_TRUE(qx_prefs_test::has(d.log, "text 0 0 274 19 Alias")) << s.id;
        // The pairing is crossed on purpose of the scheme: the field's face takes the button back
        // colour, while its border takes the input back colour.
        const ui::theme& t = p.alias_box.theme();
        EXPECT_EQ(t.get_style<vec4>("default_back_color"), s.button_back_color);
        EXPECT_EQ(t.get_style<vec4>("input_font_color"), s.input_text_color);
        EXPECT_EQ(t.get_style<vec4>("input_font_default_text_color"), s.input_hint_color);
        EXPECT_EQ(t.get_style<vec4>("input_border_color"), s.input_back_color);
        for (const ui::generic_button* b : {&p.ok_button, &p.cancel_button}) {
            const ui::theme& bt = b->theme();
            EXPECT_EQ(bt.get_style<vec4>("button_font_color"), s.button_text_color);
            EXPECT_EQ(bt.get_style<vec4>("button_font_color_hover"), s.button_hover_text_color);
            EXPECT_EQ(bt.get_style<vec4>("button_color_normal"), s.button_back_color);
            EXPECT_EQ(bt.get_style<vec4>("button_color_hover"), s.button_hover_color);
        }
    }
}

}  // namespace
