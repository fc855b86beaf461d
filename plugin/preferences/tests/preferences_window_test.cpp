// The preferences window on the headless backend: its controls and their bindings, the ways
// its modal run ends, settings from a damaged file, and what it paints in each scheme.

#include <climits>
#include <string>
#include <vector>

#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

constexpr int vk_return = 13, vk_escape = 27;

// Adds access to the headless objects behind a window, so tests can read its native state and its
// drawing log. The casts are unchecked and rely on the headless backend being in use.
class PreferencesWindowTest : public preferences_fixture {
protected:
    ui::headless::headless_window& native_of(ui::window& w) {
        return static_cast<ui::headless::headless_window&>(w.native());
    }
    // The window's drawer is dereferenced without a check, so it must exist by then; the painting
    // test shows the window before calling this.
    ui::headless::headless_drawer& drawer_of(ui::window& w) {
        return static_cast<ui::headless::headless_drawer&>(w.drawer()->native());
    }
};

TEST_F(PreferencesWindowTest, IsAFramelessWindowOwnedByTheHostWindowWithItsControlsInPlace) {
    PreferencesWindow& w = window();
    ui::headless::headless_window& n = native_of(w);
    EXPECT_EQ(n.title(), "Preferences");
    EXPECT_EQ(n.flags(), 0x07);
    EXPECT_EQ(w.owner(), &parent);
    EXPECT_FALSE(n.visible());
    EXPECT_EQ(w.get_client_rect().w, 1000);
    EXPECT_EQ(w.get_client_rect().h, 568);

    // The name only labels failures. The text is compared only for widgets that are a
    // generic_button, so an empty text in another kind of row checks nothing.
    struct expected {
        const char* name;
        ui::widget* widget;
        ivec4 rect;
        std::string text;
    };
    // The rows point at members of the window, so the table is built after window() and is valid
    // only while that window lives. Rectangles are relative to the root. Export and Import split
    // the 140-unit column of the buttons above them: 65 + 10 + 65. The favourites end 10 units
    // from the right and bottom edges: 510 + 480 = 990 of 1000, and 62 + 496 = 558 of 568.
    const expected controls[] = {
        {"ok", &w.ok_button, {325, 31, 140, 20}, "OK"},
        {"cancel", &w.cancel_button, {325, 58, 140, 20}, "Cancel"},
        {"reset", &w.reset_button, {325, 112, 140, 20}, "Reset Settings"},
        {"export", &w.export_button, {325, 139, 65, 20}, "Export"},
        {"import", &w.import_button, {400, 139, 65, 20}, "Import"},
        {"choose", &w.choose_folder_button, {156, 112, 112, 20}, "Choose"},
        {"clear", &w.clear_cache_button, {156, 139, 112, 20}, "Clear"},
        {"scheme", &w.color_scheme_box, {100, 31, 168, 20}, ""},
        {"shortcut", &w.shortcut_box, {100, 58, 168, 20}, ""},
        {"full resolution", &w.full_resolution_box, {254, 166, 20, 20}, ""},
        {"shortcut list", &w.shortcut_list, {10, 288, 303, 270}, ""},
        {"favourites", &w.favorite_list, {510, 62, 480, 496}, ""},
        {"blacklist", &w.blacklist_list, {324, 257, 166, 301}, ""},
    };
    for (const expected& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->parent(), &w.root());
        EXPECT_EQ(c.widget->rect(), c.rect);
        EXPECT_TRUE(c.widget->is_visible());
        if (auto* b = dynamic_cast<ui::generic_button*>(c.widget)) {
            EXPECT_EQ(b->text(), c.text);
            EXPECT_EQ(b->theme().get_style<std::string>("button_font_name"), "Arial");
            EXPECT_EQ(b->theme().get_style<float>("button_font_size"), 12.0f);
            // Alpha 0 makes the focus border invisible, so focus alone draws no frame around these
            // buttons.
            EXPECT_EQ(b->theme().get_style<kdsdk::vec4>("button_border_color_focus"), (kdsdk::vec4{0, 0, 0, 0}));
        }
    }
    std::vector<std::string> items;
    // Joining id and text lets one comparison cover the order, the ids and the names. Each id
    // equals its position, which is why tests can use 4 both as the stored choice and as the index
    // of Custom.
    for (const auto& i : w.shortcut_box.items()) items.push_back(std::to_string(i.id) + " " + i.text);
    EXPECT_EQ(items, (std::vector<std::string>{"0 Ctrl + Space", "1 Shift + Space", "2 Ctrl + Tab", "3 Shift + Tab",
                                               "4 Custom"}));
    // An assertion rather than an expectation, because the next line indexes the items and must
    // not run on a shorter list.
    ASSERT_EQ(w.color_scheme_box.items().size(), 2u);
    EXPECT_EQ(w.color_scheme_box.items()[1].text, "Light");
    // The choose button tells the folder in use.
    EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{settings_copy.capture_folder}));
    // The lists hold the copies, in their modes and with their columns.
    EXPECT_EQ(w.shortcut_list.entries, &slots);
    EXPECT_EQ(w.favorite_list.entries, &favourites);
    EXPECT_EQ(w.blacklist_list.entries, &blacklist);
    EXPECT_EQ(w.shortcut_list.mode, quorix::PreferencesEffectsScrollPanel::shortcut_slots);
    EXPECT_TRUE(w.shortcut_list.number_column && w.shortcut_list.second_column && !w.shortcut_list.scroll_bar_on);
    EXPECT_EQ(w.favorite_list.mode, quorix::PreferencesEffectsScrollPanel::free_list);
    EXPECT_TRUE(w.favorite_list.second_column && w.favorite_list.override_column && w.favorite_list.scroll_bar_on);
    EXPECT_FALSE(w.blacklist_list.second_column || w.blacklist_list.override_column || w.blacklist_list.number_column);
    EXPECT_TRUE(w.blacklist_list.scroll_bar_on);
}

TEST_F(PreferencesWindowTest, ControlsAreBoundToTheSettingsCopy) {
    // The values are set before the first window() call, which fills the copy and builds the
    // controls from it.
    settings.color_scheme = 1;
    settings.shortcut = 3;
    settings.full_resolution = true;
    PreferencesWindow& w = window();
    EXPECT_EQ(w.color_scheme_box.selected_index(), 1);
    EXPECT_EQ(w.shortcut_box.selected_index(), 3);
    EXPECT_TRUE(w.full_resolution_box.is_selected());
    // Schemes are compared by address, so the window must point into the palette's own list and
    // not hold an equal copy.
    EXPECT_EQ(w.color_scheme(), &palette().color_schemes()[1]);
    EXPECT_EQ(w.previous_shortcut(), 3);

    // A user's click toggles the bound flag of the copy, never the live record.
    post_click(w.full_resolution_box);
    host.dispatch_all();
    EXPECT_FALSE(settings_copy.full_resolution);
    EXPECT_TRUE(settings.full_resolution);
    // A choice from the drop-down's list lands in the copy.
    host.menu_answers.push_back(0);
    post_click(w.color_scheme_box);
    host.dispatch_all();
    EXPECT_EQ(settings_copy.color_scheme, 0);
    EXPECT_EQ(settings.color_scheme, 1);
    // and, chosen by the user, re-colours the window.
    EXPECT_EQ(w.color_scheme(), &palette().color_schemes()[0]);
}

TEST_F(PreferencesWindowTest, TheCustomItemShowsTheRecordedShortcut) {
    struct row {
        int ctrl, alt, shift, win;
        std::string name;
        std::string text;
    };
    // The modifiers appear in the fixed order Ctrl, Alt, Shift, Win, and the key part is taken
    // from the stored name. The F7 and Num 5 rows carry the key code 0x4B as well, yet their own
    // names are shown.
    const row rows[] = {
        {1, 0, 0, 0, "", "Custom"},
        {1, 0, 0, 0, "K", "Custom| CTRL + K"},
        {1, 1, 1, 1, "F7", "Custom| CTRL + ALT + SHIFT + WIN + F7"},
        {0, 0, 1, 0, "Num 5", "Custom| SHIFT + Num 5"},
    };
    for (const row& r : rows) {
        quorix::EffectsSettings s;
        s.custom_ctrl = r.ctrl;
        s.custom_alt = r.alt;
        s.custom_shift = r.shift;
        s.custom_win = r.win;
        s.custom_key_name = r.name;
        // A row without a name stands for no recorded key, which the settings express as -1.
        s.custom_key = r.name.empty() ? -1 : 0x4B;
        EXPECT_EQ(PreferencesWindow::custom_item_text(s), r.text);
    }
    // The second half checks that a window built from stored settings uses the same text for its
    // Custom item. No window exists in this test until the window() call below.
    settings.custom_key = 0x4B;
    settings.custom_ctrl = 1;
    settings.custom_key_name = "K";
    EXPECT_EQ(window().shortcut_box.items()[4].text, "Custom| CTRL + K");
}

TEST_F(PreferencesWindowTest, ValuesOutsideTheKnownRangesShowTheDefaultsAndAreKept) {
    struct row {
        std::int32_t scheme, shortcut;
    };
    // The first row holds the smallest values past the end, as there are two schemes (0 and 1) and
    // five shortcuts (0 to 4). The second is just below zero, and the others are at or near the
    // limits of int, where index arithmetic or narrowing could go wrong.
    const row rows[] = {{2, 5}, {-1, -1}, {INT_MAX, 99}, {INT_MIN, INT_MIN}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.scheme) + " " + std::to_string(r.shortcut));
        // A window already built would keep its old copy, so it is dropped before the live
        // settings change.
        prefs.reset();
        settings.color_scheme = r.scheme;
        settings.shortcut = r.shortcut;
        PreferencesWindow& w = window();
        EXPECT_EQ(w.color_scheme_box.selected_index(), 0);
        EXPECT_EQ(w.shortcut_box.selected_index(), 0);
        EXPECT_EQ(w.color_scheme(), &palette().color_schemes()[0]);
        // The fallback is for display only. For {2, 5} both boxes show item 0 while the copy keeps
        // 2 and 5, so confirming the window without touching them would not rewrite those values.
        EXPECT_EQ(settings_copy.color_scheme, r.scheme);
        EXPECT_EQ(settings_copy.shortcut, r.shortcut);
        // Refreshing sets the controls again from the copy. It must not be mistaken for a user's
        // choice, which would write the shown 0 into the copy.
        w.refresh_controls();
        EXPECT_EQ(settings_copy.color_scheme, r.scheme);
        EXPECT_EQ(settings_copy.shortcut, r.shortcut);
        EXPECT_EQ(w.shortcut_box.selected_index(), 0);
    }
    // Once the user chooses, the choice stands.
    host.menu_answers.push_back(1);
    // The window is still the one from the last row, with INT_MIN stored as its scheme, so this
    // shows a real choice replacing an unknown value.
    post_click(window().color_scheme_box);
    host.dispatch_all();
    EXPECT_EQ(settings_copy.color_scheme, 1);
    EXPECT_EQ(window().color_scheme(), &palette().color_schemes()[1]);
}

TEST_F(PreferencesWindowTest, TheModalRunEndsWithOneOnlyThroughOk) {
    struct row {
        const char* how;
        int expected;
    };
    const row rows[] = {{"ok", 1}, {"enter", 1}, {"cancel", 0}, {"escape", 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.how);
        // Each way of ending gets a new window, so no state from the previous run can decide the
        // result.
        prefs.reset();
        PreferencesWindow& w = window();
        // A std::string is needed for the comparisons in the task: == on two const char pointers
        // would compare addresses, not text.
        const std::string how = r.how;
        // Queued before show_modal(), which does not return until the window has ended; the task
        // is run by its loop.
        host.post_task([&, how] {
            if (how == "ok")
                post_click(w.ok_button);
            else if (how == "cancel")
                post_click(w.cancel_button);
            else
                host.post_key(w, how == "enter" ? vk_return : vk_escape);
        });
        EXPECT_EQ(w.show_modal(), r.expected);
        // Ending the run hides the window but does not destroy it, so its state can still be read
        // here.
        EXPECT_FALSE(native_of(w).visible());
    }
}

TEST_F(PreferencesWindowTest, OkHasTheFocusOnceShown) {
    PreferencesWindow& w = window();
    // The focus is checked from inside the modal run, when the window is already shown.
    host.post_task([&] {
        EXPECT_EQ(w.focused_widget(), &w.ok_button);
        // The task has to end the run itself, otherwise show_modal() would keep waiting.
        w.end_modal(0);
    });
    w.show_modal();
}

TEST_F(PreferencesWindowTest, PaintsItsFaceLabelsAndHeadersInTheScheme) {
    for (int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        prefs.reset();
        settings.color_scheme = scheme;
        PreferencesWindow& w = window();
        const quorix::EffectsColorScheme& s = palette().color_schemes()[static_cast<std::size_t>(scheme)];
        // Shown without a modal loop, so that the test itself can force the drawing and read the
        // log.
        w.show(true);
        ui::headless::headless_drawer& d = drawer_of(w);
        // Clearing the log leaves only what the forced update below draws; lines from showing the
        // window could otherwise satisfy the checks.
        d.log.clear();
        w.root().update(true);
        const std::vector<std::string>& log = d.log;
        // Only a whole line counts as a match, so position, size, colour and text must all agree.
        // The order of drawing is not checked.
        auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
        // Builds the expected line in the log's own format, and %g has to print numbers as the
        // drawer does: a colour of 0, 0.5, 1, 1 gives "rect 0 0 1000 568 0 0.5 1 1", without
        // trailing zeros.
        auto rect = [](const char* r, const kdsdk::vec4& c) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "rect %s %g %g %g %g", r, c.r, c.g, c.b, c.a);
            return std::string(buf);
        };
        EXPECT_TRUE(has(rect("0 0 1000 568", s.prefs_back_color)));
        // The header strips sit directly on top of their lists: 257 + 31 = 288 is where the
        // shortcut list begins, and 31 + 31 = 62 is where the favourites begin.
        EXPECT_TRUE(has(rect("10 257 303 31", s.prefs_header_back_color)));
        EXPECT_TRUE(has(rect("510 31 480 31", s.prefs_header_back_color)));
        // These lines carry no colour, so they are the same for both schemes. The column dividers
        // span exactly the header height, for example from 257.5 to 288.5.
        for (const char* line :
             {"line 296.5 31.5 296.5 159.5", "line 211.5 257.5 211.5 288.5", "line 718.5 31.5 718.5 62.5",
              "line 820.5 31.5 820.5 62.5",
              "text 34 31 90 20 UI Color:", "text 34 166 200 20 Full Resolution Screenshots:",
              "text 15 229 270 30 Shortcuts:", "text 218 257 80 31 Label",
              "text 515 3 270 30 Favorites:", "text 329 229 270 30 Blacklist:", "text 724 31 80 31 Alias",
              "text 826 31 80 31 Override", "text 950 10 40 10 v. 1.0.4"}) {
            EXPECT_TRUE(has(line)) << line;
        }
        // The lists' views are drawn over the face in the list colour (the favourites' beside
        // its 18-unit scroll bar).
        EXPECT_TRUE(has(rect("0 0 462 496", s.prefs_list_back_color)));
        w.show(false);
    }
}

TEST_F(PreferencesWindowTest, ApplyingASchemeRestylesTheControlsOnceUnlessForced) {
    PreferencesWindow& w = window();
    const auto& schemes = palette().color_schemes();
    // The window starts with scheme 0, so this is a real change and takes effect without force.
    w.apply_color_scheme(1, false);
    EXPECT_EQ(w.color_scheme(), &schemes[1]);
    // The controls draw on different scheme colours: Cancel has its own background, Reset uses the
    // general button colour, and OK is told apart by its border.
    EXPECT_EQ(w.cancel_button.theme().get_style<kdsdk::vec4>("button_color_normal"), schemes[1].cancel_back_color);
    EXPECT_EQ(w.reset_button.theme().get_style<kdsdk::vec4>("button_color_normal"), schemes[1].button_back_color);
    EXPECT_EQ(w.ok_button.theme().get_style<kdsdk::vec4>("button_border_color_normal"), schemes[1].ok_border_color);
    EXPECT_EQ(w.full_resolution_box.theme().get_style<kdsdk::vec4>("checkbox_font_color"), schemes[1].prefs_text_color);
    EXPECT_EQ(w.favorite_list.color_scheme, &schemes[1]);
    EXPECT_EQ(w.shortcut_box.text_color(), schemes[1].button_text_color);

    // Without force the scheme in use is left alone, styles the window's code changed included.
    w.cancel_button.theme().set_style("button_color_normal", kdsdk::vec4{1, 0, 0, 1});
    w.apply_color_scheme(1, false);
    EXPECT_EQ(w.cancel_button.theme().get_style<kdsdk::vec4>("button_color_normal"), (kdsdk::vec4{1, 0, 0, 1}));
    w.apply_color_scheme(1, true);
    EXPECT_EQ(w.cancel_button.theme().get_style<kdsdk::vec4>("button_color_normal"), schemes[1].cancel_back_color);
    // An index outside the schemes means Dark.
    w.apply_color_scheme(42, false);
    EXPECT_EQ(w.color_scheme(), &schemes[0]);
}

}  // namespace
