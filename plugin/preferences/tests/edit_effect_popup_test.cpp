// The effect picker on the headless platform: both modes' controls and sizes, the search
// against the palette's own for the same lists, override mode, the keys, every way of picking
// with the labels it makes, the label field's answers, and the paint in both schemes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "kdsdk/ui/widgets/text_edit_model.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"
#include "plugin/preferences/preferences_edit_effect_popup.h"
#include "plugin/preferences/tests/popup_test_support.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using qx_palette::effect;
using qx_prefs_test::has;
using qx_prefs_test::listed;
using qx_prefs_test::rect;
using quorix::EditEffectResult;
using quorix::EffectEntry;
using quorix::EffectListEntry;
using quorix::EffectsColorScheme;
using quorix::PreferencesEditEffectPopup;

// Enter reaches the popup in two forms: the tests type "\r" into a text field, and send vk_return
// as a key to a list row that has the focus.
constexpr int vk_return = 0x0D, vk_escape = 0x1B, vk_up = 38, vk_down = 40, vk_tab = 9;

// Posted input: characters (typed text), keys, clicks of a mouse button at client points, the
// caption's close, or a check run inside the modal loop.
struct input {
    enum kind { text, key, click, close, check } what;
    std::string chars;
    int vk = 0;
    kdsdk::_vec2<int> at{0, 0};
    int button = 0;
    std::function<void()> run;
};
// The helpers below only describe input. Nothing is queued until post gets it, so a test can keep
// whole sequences in a table and replay them on a fresh popup.
input text(std::string s) { return {input::text, std::move(s)}; }
input key(int vk) { return {input::key, {}, vk}; }
input click(kdsdk::_vec2<int> at, int button = 0) { return {input::click, {}, 0, at, button}; }
input close() { return {input::close}; }
// The function is queued as a task among the other input, so it sees the popup in the state left
// by the inputs listed before it.
input check(std::function<void()> f) { return {input::check, {}, 0, {0, 0}, 0, std::move(f)}; }

// Fixture for both modes. A test either sends input to a popup that is not modal and inspects it,
// or queues everything first and lets show_modal consume it.
class Picker : public ::testing::Test {
protected:
    Picker() {
        // No key counts as held, whatever the real keyboard does. The setting lives outside the
        // fixture, which is why the destructor resets it.
        ui::keyboard::set_key_source([](int) { return false; });
        owner.create("Preferences", {200, 150, 1000, 568}, 0x07);
        owner.show(true);
    }
    ~Picker() override { ui::keyboard::set_key_source(nullptr); }

    // Without arguments this gives a popup in search mode; the label mode tests pass both a label
    // and a name. The index is a tag of the caller's that comes back in result_index. A picked
    // entry is returned as a pointer into the effects vector, so a vector passed here must outlive
    // the popup and any result read from it.
    std::unique_ptr<PreferencesEditEffectPopup> make(std::string_view label = "", bool override_mode = false,
                                                     std::string_view name = "", std::size_t index = 4,
                                                     const std::vector<EffectEntry>* effects = nullptr) {
        return std::make_unique<PreferencesEditEffectPopup>(owner, "Set Shortcut", name, label,
                                                            effects ? *effects : catalogue, favourites, blacklist,
                                                            index, schemes[0], override_mode);
    }
    void post(ui::window& w, const input& i) {
        switch (i.what) {
        case input::text:
            // Characters are posted as UTF-16 units, so the two bytes "\xC3\xBC" arrive as the one
            // character they encode.
            for (char16_t c : ui::input_utf8_to_utf16(i.chars)) host.post_char(w, c);
            break;
        case input::key: host.post_key(w, i.vk); break;
        case input::click:
            host.post_mouse_move(w, i.at);
            host.post_mouse_down(w, i.at, i.button);
            host.post_mouse_up(w, i.at, i.button);
            break;
        case input::close: host.post_close(w); break;
        case input::check: host.post_task(i.run); break;
        }
    }
    // For a popup that is not running modally: the input is handled before this returns, so the
    // caller can check the outcome at once.
    void send(ui::window& w, std::initializer_list<input> inputs) {
        for (const input& i : inputs) post(w, i);
        host.dispatch_all();
    }
    // The system activates a shown popup: its focus gained comes first, then the input.
    int run(ui::window& popup, std::initializer_list<input> inputs) {
        host.post_event(popup, ui::event_type::focus_gained);
        for (const input& i : inputs) post(popup, i);
        return popup.show_modal();
    }
    // Starts from a default result. After a cancelled popup the tests expect those defaults back,
    // which shows that get_result wrote nothing.
    static EditEffectResult result_of(const PreferencesEditEffectPopup& p) {
        EditEffectResult r;
        p.get_result(r);
        return r;
    }
    ui::headless::headless_window& native(ui::window& w) {
        return static_cast<ui::headless::headless_window&>(w.native());
    }
    ui::headless::headless_drawer& drawer(ui::window& w) {
        return static_cast<ui::headless::headless_drawer&>(w.drawer()->native());
    }
    // Forces a full repaint into an emptied log, so the returned lines belong to this one paint.
    std::vector<std::string> painted(ui::window& w) {
        drawer(w).log.clear();
        w.root().update(true);
        return drawer(w).log;
    }
    static int height(ui::window& w) { return w.get_client_rect().h; }
    // Returns the element inside catalogue rather than a copy, because the tests compare picked
    // entries by address.
    const EffectEntry& entry(int key) { return qx_palette::named(catalogue, key); }

    // Members are destroyed in reverse order, so the platform outlasts the owner window.
    ui::headless::platform host;
    ui::window owner;
    std::vector<EffectsColorScheme> schemes = quorix::build_color_schemes();
    // The favourites and the blacklist may hold pointers to these entries. Adding or removing
    // entries during a test could move them and leave those pointers dangling.
    std::vector<EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::vector<EffectListEntry> favourites;
    std::vector<EffectListEntry> blacklist;
};

TEST_F(Picker, SearchModeShowsTheFieldAloneAndLabelModeTheLabelWithItsButtons) {
    auto s = make();
    EXPECT_TRUE(s->search_mode());
    EXPECT_EQ(native(*s).title(), "Set Shortcut");
    EXPECT_EQ(native(*s).flags(), 0);
    EXPECT_EQ(native(*s).parent(), &native(owner));
    // The field ends at 10 + 25 = 35, and 20 more make 55. With a list, the view starts at 45 and
    // its height is added to these 55.
    EXPECT_EQ(height(*s), 55);
    EXPECT_EQ(s->get_client_rect().w, 300);
    // The field starts at 40 to leave room for the icon, which is painted from 10 to 35.
    EXPECT_EQ(s->search_box.rect(), (ivec4{40, 10, 250, 25}));
    EXPECT_TRUE(s->search_box.is_visible(false));
    EXPECT_TRUE(s->search_box.accepts_input());
    // The casts give the differing widget types one pointer type, which the braced list needs.
    for (ui::widget* hidden : {static_cast<ui::widget*>(&s->label_box), static_cast<ui::widget*>(&s->ok_button),
                               static_cast<ui::widget*>(&s->cancel_button), static_cast<ui::widget*>(&s->scroll_bar)})
        EXPECT_FALSE(hidden->is_visible(false)) << hidden->name();
    EXPECT_EQ(s->focused_widget(), &s->search_box.inside);
    EXPECT_EQ(listed(s->row_box), "");

    auto l = make("Gau", false, "Gaussian Blur");
    EXPECT_FALSE(l->search_mode());
    // make passes "Set Shortcut" here too; in label mode the title is built from the effect's name
    // instead.
    EXPECT_EQ(native(*l).title(), "Set Label for Gaussian Blur");
    // The buttons start at 55 and are 20 high, and a margin of 10 below them gives 85.
    EXPECT_EQ(height(*l), 85);
    EXPECT_EQ(l->label_box.rect(), (ivec4{10, 10, 280, 25}));
    EXPECT_EQ(l->ok_button.rect(), (ivec4{10, 55, 130, 20}));
    EXPECT_EQ(l->cancel_button.rect(), (ivec4{160, 55, 130, 20}));
    EXPECT_EQ(l->ok_button.text(), "OK");
    EXPECT_EQ(l->cancel_button.text(), "Cancel");
    for (ui::widget* shown : {static_cast<ui::widget*>(&l->label_box), static_cast<ui::widget*>(&l->ok_button),
                              static_cast<ui::widget*>(&l->cancel_button)})
        EXPECT_TRUE(shown->is_visible(false)) << shown->name();
    // Hiding the search box is not enough: it must refuse input too, while it still carries the
    // effect's name as its text.
    EXPECT_FALSE(l->search_box.is_visible(false));
    EXPECT_FALSE(l->search_box.accepts_input());
    EXPECT_EQ(l->search_box.get_text(), "Gaussian Blur");
    // The label field is focused with all of its text selected, the caret at the end.
    EXPECT_EQ(l->focused_widget(), &l->label_box.inside);
    EXPECT_EQ(l->label_box.get_text(), "Gau");
    EXPECT_EQ(l->label_box.inside.caret(), 3);
    // The selection is counted from the caret: -3 at caret 3 reaches back to 0.
    EXPECT_EQ(l->label_box.inside.selection(), -3);
    // Typing never shows a list in label mode.
    send(*l, {text("g")});
    EXPECT_EQ(listed(l->row_box), "");
    EXPECT_EQ(height(*l), 85);
}

// Runs a real palette and the picker side by side on the same entries and lists, so a change to
// the search in just one of them shows up as a difference.
TEST_F(Picker, SearchListsWhatThePalettesSearchListsForTheSameLists) {
    // The data folders are redirected into a scratch folder, and the search file is written there
    // before the palette is constructed, which then has its lists from it. A leading "-" makes a
    // blacklist entry, "alias=name" a favourite with an alias, and a bare name a plain favourite.
    qx_test::scratch_folder dir;
    const qx_test::scratch_data_folders data_folders(dir);
    std::filesystem::create_directories(dir.at("local/Keldane"));
    qx_test::write_bytes(dir.at("local/Keldane/effects_search.txt"),
                         qx_test::text_bytes("-fill\nnoise\nglo=gaussian blur\ngrid\n"));
    ui::window parent;
    parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
    // The palette gets a pointer to these settings, so they are declared outside its block and
    // outlive it.
    quorix::EffectsSettings settings;
    {
        quorix::EffectsPopupWindow palette(parent, &settings, "http://127.0.0.1:9");
        palette.set_effects(catalogue);
        // Stops here if the lists did not load. With empty lists on both sides the comparison
        // below could agree without testing favourites or the blacklist.
        ASSERT_EQ(palette.favourites().size(), 3u);
        ASSERT_EQ(palette.blacklist().size(), 1u);
        palette.run_command("Demo", "Comp 1", "Solid 1", quorix::palette_show);
        host.post_event(palette, ui::event_type::focus_gained);
        host.dispatch_all();
        host.advance_time(250);

        // The picker is handed the palette's own entries and lists, and being declared later it is
        // destroyed before them.
        auto picker = std::make_unique<PreferencesEditEffectPopup>(owner, "Add New Effect", "", "", palette.effects(),
                                                                   palette.favourites(), palette.blacklist(),
                                                                   quorix::no_entry_index, schemes[0], false);
        // The queries include a blacklisted name ("fill"), one without matches ("zz") and one that
        // starts with a space.
        for (const char* query : {"g", "gl", "i", "blur", "l", "fill", "zz", " b", "glow"}) {
            palette.search_box.inside.set_text(query);
            picker->search_box.inside.set_text(query);
            host.dispatch_all();
            EXPECT_EQ(listed(picker->row_box), listed(palette.list_content)) << query;
        }
        // What they agree on: the favourites lead their group, the blacklist never shows.
        picker->search_box.inside.set_text("gl");
        // In this notation "#" marks a header and "*" the selected row. The alias "glo" brings
        // Gaussian Blur in ahead of Glow, and the second Glow is a preset of the same name.
        EXPECT_EQ(listed(picker->row_box), "#Effects, Gaussian Blur*, Glow, #Presets, Glow");
        picker->search_box.inside.set_text("i");
        // Noise comes first as a favourite although other names match as well. Fill also contains
        // an "i" but is blacklisted, so it is missing.
        EXPECT_EQ(listed(picker->row_box),
                  "#Effects, Noise*, Gaussian Blur, Levels (Individual Controls), Tint, "
                  "-Minus, Two\nLines, #Presets, Grid");
    }
}

// The lists are changed in memory before the popup is made, so the search has to follow the
// vectors it is given rather than a saved file.
TEST_F(Picker, TheWindowsCurrentListCopiesDecideTheSearch) {
    // An alias and a blacklist entry made in the preferences, not yet in any file.
    favourites.push_back({"zz top", &entry(20), nullptr});
    // The blacklist blocks this one entry and not the name: the preset also called Glow stays in
    // the results for "gl".
    blacklist.push_back({"glow", &entry(11), nullptr});
    auto p = make();
    struct row {
        const char* query;
        const char* listed;
    };
    // "zz" and "top" reach Echo through either word of its alias, and "echo" still finds it by its
    // own name. For "gl" the Effects header remains although no row is left under it.
    const row rows[] = {
        {"zz", "#Effects, Echo*"},
        {"top", "#Effects, Echo*"},
        {"gl", "#Effects, #Presets, Glow*"},
        {"echo", "#Effects, Echo*"},
    };
    for (const row& r : rows) {
        p->search_box.inside.set_text(r.query);
        EXPECT_EQ(listed(p->row_box), r.listed) << r.query;
    }
}

TEST_F(Picker, OverrideModeOffersPresetsOnly) {
    auto p = make("", true, "", 2);
    struct row {
        const char* query;
        const char* listed;
        int height;
    };
    // Heights add up from 20 for a header, 30 for a row and 55 for the window without a list. "g"
    // gives two headers and two presets: 20 + 20 + 30 + 30 + 55 = 155. The one popup is used for
    // all rows, so the window has to shrink again as well as grow.
    const row rows[] = {
        {"gaussian", "#No Matches", 20 + 55},
        {"g", "#Effects, #Presets, Glow*, Grid", 20 + 20 + 30 + 30 + 55},
        {"glow", "#Effects, #Presets, Glow*", 20 + 20 + 30 + 55},
        {"", "", 55},
    };
    for (const row& r : rows) {
        p->search_box.inside.set_text(r.query);
        EXPECT_EQ(listed(p->row_box), r.listed) << r.query;
        EXPECT_EQ(height(*p), r.height) << r.query;
    }
    p->search_box.inside.set_text("g");
    // Glow is selected first, so one Down moves to Grid, the preset with key -2.
    EXPECT_EQ(run(*p, {key(vk_down), text("\r")}), 1);
    EXPECT_EQ(result_of(*p).result_effect, &entry(-2));
    EXPECT_EQ(result_of(*p).result_index, 2u);
}

TEST_F(Picker, UpAndDownWrapScrollTheRowIntoViewAndTheWindowFollowsTheList) {
    std::vector<EffectEntry> many;
    for (int i = 0; i < 40; ++i) many.push_back(effect(100 + i, "Blur " + std::to_string(i)));
    auto p = make("", false, "", 0, &many);
    // Taken before any list shows, to prove later that the window's top edge stays put while its
    // height changes.
    const int top = p->native().get_frame_rect().y;
    send(*p, {text("blur")});
    // One header of 20 and 40 rows of 30 make 1220, far more than the 300 at which the view stops
    // growing.
    const int content = 20 + 40 * 30;
    ASSERT_EQ(p->row_box.content_height(), content);
    EXPECT_EQ(height(*p), 300 + 55);
    EXPECT_EQ(p->native().get_frame_rect().y, top) << "the window grows downwards";
    EXPECT_TRUE(p->scroll_bar.is_visible(false));
    EXPECT_EQ(p->scroll_bar.rect(), (ivec4{274, 45, 16, 300}));
    // The view gives up 16 of its 280 to the scroll bar: 264 + 16 = 280.
    EXPECT_EQ(p->list_view.rect(), (ivec4{10, 45, 264, 300}));
    EXPECT_EQ(p->selected_row()->index, 0u);

    send(*p, {key(vk_up)});
    EXPECT_EQ(p->selected_row()->index, 39u) << "Up on the first row selects the last";
    // Scrolled to 1220 - 300 = 920, where the last row's bottom edge meets the bottom of the view.
    EXPECT_EQ(p->row_box.scroll_position(), content - 300);
    EXPECT_TRUE(p->selected_row()->highlighted);
    send(*p, {key(vk_down)});
    EXPECT_EQ(p->selected_row()->index, 0u) << "Down on the last row selects the first";
    EXPECT_EQ(p->row_box.scroll_position(), 20) << "the row's top at the view's top, the header above it";
    send(*p, {key(vk_down), key(vk_down), key(vk_tab)});
    EXPECT_EQ(p->selected_row()->index, 2u) << "Tab moves nothing here";
    // The first 33 characters end exactly at the "*" after Blur 2, so the cut still proves which
    // row is selected.
    EXPECT_EQ(listed(p->row_box).substr(0, 33), "#Effects, Blur 0, Blur 1, Blur 2*");

    // A short list: no bar, the view as wide as the window allows.
    send(*p, {text(" 39")});
    // The typed " 39" was added to "blur", making the query "blur 39", which a single row matches.
    EXPECT_EQ(listed(p->row_box), "#Effects, Blur 39*");
    EXPECT_EQ(height(*p), 20 + 30 + 55);
    EXPECT_FALSE(p->scroll_bar.is_visible(false));
    EXPECT_EQ(p->list_view.rect(), (ivec4{10, 45, 280, 50}));
    // Emptied: no rows, no header, 55 tall.
    send(*p, {text(std::string(7, '\b'))});
    // "blur 39" has seven characters, so the seven backspaces clear it exactly.
    EXPECT_EQ(p->search_box.get_text(), "");
    EXPECT_EQ(listed(p->row_box), "");
    EXPECT_EQ(height(*p), 55);
    EXPECT_EQ(p->selected_row(), nullptr);
    // With no rows there is nothing to wrap around to, and the selection must stay null.
    send(*p, {key(vk_down)});
    EXPECT_EQ(p->selected_row(), nullptr);
}

TEST_F(Picker, APickGivesTheEntryAndTheShortcutLabelOfItsName) {
    // The literal for key 4 is split because a hex escape takes in as many hex digits as follow
    // it: written in one piece, the "be" of "ber" would become part of "\xBC".
    const std::vector<EffectEntry> names = {
        effect(1, "Gaussian Blur"),
        effect(2, "Fx"),
        effect(3, "ab"),
        effect(4,
               "\xC3\xBC"
               "ber"),
        effect(5, "x"),
        effect(-1, "zoom in"),
        effect(6, "3D Glasses"),
    };
    struct row {
        const char* query;
        int key;
        const char* label;
    };
    // The label is the first three characters of the name with the first letter raised: "zoom in"
    // gives "Zoo". Shorter names are used whole, so "ab" gives "Ab". Characters are counted and
    // not bytes: the label for key 4 has three characters in four bytes, and its first letter
    // stays as it is. A space counts too, hence "3D ". For the query "x", key 5 must win although
    // "Fx" stands earlier and also contains an x.
    const row rows[] = {
        {"gaussian", 1, "Gau"},
        {"fx", 2, "Fx"},
        {"ab", 3, "Ab"},
        {"\xC3\xBC", 4,
         "\xC3\xBC"
         "be"},
        {"x", 5, "X"},
        {"zoom", -1, "Zoo"},
        {"3d", 6, "3D "},
    };
    for (const row& r : rows) {
        auto p = make("", false, "", 7, &names);
        EXPECT_EQ(run(*p, {text(r.query), text("\r")}), 1) << r.query;
        const EditEffectResult got = result_of(*p);
        EXPECT_EQ(got.result_effect, &qx_palette::named(names, r.key)) << r.query;
        EXPECT_EQ(got.result_label, r.label) << r.query;
        EXPECT_EQ(got.label_only, 0) << r.query;
        EXPECT_EQ(got.result_index, 7u) << r.query;
    }
}

TEST_F(Picker, EveryWayOfPickingARowTakesThatRowAndTheRightButtonNone) {
    // "g": Gaussian Blur, Glow; Glow and Grid under Presets. The second row's middle, in the
    // window: the list view stands at (10, 45), the row at 20 + 30 inside it.
    const kdsdk::_vec2<int> second{100, 45 + 50 + 15};
    constexpr int left = 0, middle = 1, right = 2;
    struct row {
        const char* what;
        std::vector<input> inputs;
        int result;
        int picked;  // catalogue key, 0 for none
    };
    std::vector<row> rows;
    rows.push_back({"Enter in the field", {text("g"), text("\r")}, 1, 10});
    rows.push_back({"Down, Enter in the field", {text("g"), key(vk_down), text("\r")}, 1, 11});
    rows.push_back({"a left click on a row", {text("g"), click(second, left)}, 1, 11});
    rows.push_back({"a middle click on a row", {text("g"), click(second, middle)}, 1, 11});
    // The right button gives the row the focus without picking it. The Enter that follows is a key
    // press to that row, not a character typed into the field.
    rows.push_back(
        {"Enter on the row the right button focused", {text("g"), click(second, right), key(vk_return)}, 1, 11});
    // Enter on "zz" finds no row to pick and must leave the popup open; the escape character then
    // ends it.
    rows.push_back({"Enter without a row", {text("zz"), text("\r"), text("\x1B")}, 0, 0});
    // Taken by non-const reference because a check may be inserted into the row's inputs below.
    for (row& r : rows) {
        auto p = make();
        // Written by a check inside the modal loop. The result alone cannot tell an Enter that
        // wrongly closed the popup from the Escape after it, since both could give 0.
        bool still_open = false;
        // Nothing picked: the popup still runs before the last input ends it.
        if (r.result == 0) r.inputs.insert(r.inputs.end() - 1, check([&] { still_open = p->native().is_modal(); }));
        host.post_event(*p, ui::event_type::focus_gained);
        for (const input& i : r.inputs) post(*p, i);
        const int result = p->show_modal();
        EXPECT_EQ(result, r.result) << r.what;
        const EditEffectResult got = result_of(*p);
        // The address is compared, so the preset Glow would not pass for the effect Glow with key
        // 11.
        EXPECT_EQ(got.result_effect, r.picked ? &entry(r.picked) : nullptr) << r.what;
        if (r.result == 0) {
            EXPECT_TRUE(still_open) << r.what;
        }
        host.dispatch_all();
    }
    // A right click alone picks nothing: the popup runs on.
    auto p = make();
    bool still_open = false;
    // Escape comes after the check, so the popup ends either way, and still_open tells whether the
    // click had already closed it.
    EXPECT_EQ(
        run(*p, {text("g"), click(second, right), check([&] { still_open = p->native().is_modal(); }), key(vk_escape)}),
        0);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(result_of(*p).result_effect, nullptr);
}

TEST_F(Picker, LabelModeAnswersWithTheTypedLabelOrCancels) {
    // Both buttons stand 55 down in label mode.
    const kdsdk::_vec2<int> ok{75, 65}, cancel{225, 65};
    struct row {
        const char* what;
        std::vector<input> inputs;
        int result;
        const char* label;
    };
    // The label starts out fully selected. Typing "x" therefore replaces "Gau", and a single
    // backspace empties the field, which is a valid answer: 1 with an empty label. Of "abcde" the
    // field keeps the first three characters. A null label marks a row that cancels.
    std::vector<row> rows;
    rows.push_back({"typed over the selection, Enter", {text("x\r")}, 1, "x"});
    rows.push_back({"OK at once", {click(ok)}, 1, "Gau"});
    rows.push_back({"at most three characters", {text("abcde\r")}, 1, "abc"});
    rows.push_back({"emptied, OK", {text("\b"), click(ok)}, 1, ""});
    rows.push_back({"Cancel", {text("x"), click(cancel)}, 0, nullptr});
    rows.push_back({"the escape character", {text("x\x1B")}, 0, nullptr});
    rows.push_back({"the Escape key", {text("x"), key(vk_escape)}, 0, nullptr});
    rows.push_back({"the caption's close", {close()}, 0, nullptr});
    for (const row& r : rows) {
        auto p = make("Gau", false, "Gaussian Blur", 3);
        host.post_event(*p, ui::event_type::focus_gained);
        for (const input& i : r.inputs) post(*p, i);
        EXPECT_EQ(p->show_modal(), r.result) << r.what;
        const EditEffectResult got = result_of(*p);
        if (r.label) {
            EXPECT_EQ(got.result_label, r.label) << r.what;
            EXPECT_EQ(got.label_only, 1) << r.what;
            // Label mode reports no effect. The caller recognises the entry by the index it passed
            // in, 3 here, and label_only tells it that the label alone changed.
            EXPECT_EQ(got.result_effect, nullptr) << r.what;
            EXPECT_EQ(got.result_index, 3u) << r.what;
        } else {
            EXPECT_EQ(got.label_only, 0) << r.what << ": nothing written";
            EXPECT_EQ(got.result_index, quorix::no_entry_index) << r.what;
        }
        // However the popup ends, it must be hidden and the owner enabled again, or the
        // preferences window would stay blocked.
        EXPECT_FALSE(native(*p).visible()) << r.what;
        EXPECT_TRUE(native(owner).system_enabled()) << r.what;
        host.dispatch_all();
    }
}

TEST_F(Picker, SearchModeEndsWithNothingOnEscapeOrClose) {
    struct row {
        const char* what;
        std::vector<input> inputs;
    };
    // Each row types "gl" first, so matches are listed when the popup is dismissed; none of them
    // may turn up in the result.
    std::vector<row> rows;
    rows.push_back({"the escape character in the field", {text("gl\x1B")}});
    rows.push_back({"the Escape key", {text("gl"), key(vk_escape)}});
    rows.push_back({"the caption's close", {text("gl"), close()}});
    for (const row& r : rows) {
        auto p = make();
        host.post_event(*p, ui::event_type::focus_gained);
        for (const input& i : r.inputs) post(*p, i);
        EXPECT_EQ(p->show_modal(), 0) << r.what;
        EXPECT_EQ(result_of(*p).result_effect, nullptr) << r.what;
        EXPECT_EQ(result_of(*p).result_index, quorix::no_entry_index) << r.what;
        host.dispatch_all();
    }
}

TEST_F(Picker, PaintsTheFieldsFrameAndIconInEachScheme) {
    for (const EffectsColorScheme& s : schemes) {
        auto p = make();
        p->set_colors(s);
        p->show(true);
        host.dispatch_all();
        const std::vector<std::string> log = painted(*p);
        EXPECT_TRUE(has(log, rect({0, 0, 300, 55}, s.prefs_back_color))) << s.id;
        EXPECT_TRUE(has(log, rect({10, 10, 40, 25}, s.button_back_color))) << s.id;
        EXPECT_TRUE(has(log, rect({9, 9, 277, 27}, s.button_back_color))) << s.id;
        // The frame lies half a unit outside the icon and the field together, which span 10 to 290
        // across and 10 to 35 down.
        EXPECT_TRUE(has(log, "frame 9.5 9.5 290.5 35.5 " + qx_prefs_test::colour(s.button_text_color))) << s.id;
        EXPECT_TRUE(has(log, "image 10 10 25 25")) << s.id;
        // Checked after the paint, because painting is what loads the icon.
        EXPECT_TRUE(p->picker_icon().is_loaded());
        // The field's own border is fully transparent: the frame painted by the window goes round
        // icon and field as one box.
        EXPECT_EQ(p->search_box.theme().get_style<kdsdk::vec4>("input_border_color"), (kdsdk::vec4{0, 0, 0, 0}));
        EXPECT_EQ(p->search_box.theme().get_style<kdsdk::vec4>("default_back_color"), s.button_back_color);
        EXPECT_EQ(p->label_box.theme().get_style<kdsdk::vec4>("input_border_color"), s.input_back_color);
        EXPECT_EQ(p->list_view.theme().get_style<kdsdk::vec4>("default_back_color"), s.list_back_color);
        EXPECT_EQ(p->ok_button.theme().get_style<kdsdk::vec4>("button_color_hover"), s.button_hover_color);
        EXPECT_EQ(p->cancel_button.theme().get_style<kdsdk::vec4>("button_font_color"), s.button_text_color);
        EXPECT_EQ(p->scroll_bar.bar_color, s.scroll_bar_color);
        // A new scheme drops the icon of the old one; the next paint loads the new one.
        p->set_colors(schemes[1 - s.id]);
        // Taking the other scheme as 1 - s.id relies on there being two, with ids 0 and 1 that
        // match their places in the vector. No paint happens between the change and this check.
        EXPECT_FALSE(p->picker_icon().is_loaded());
        painted(*p);
        EXPECT_TRUE(p->picker_icon().is_loaded());

        // Rows take the scheme's colours; the first row is highlighted in the fixed colour.
        p->set_colors(s);
        send(*p, {text("gl")});
        const std::vector<std::string> rows = painted(*p);
        // Both expected rectangles start at 0 0 because rows paint in their own coordinates, so
        // the colour is what tells the highlighted row from the other. They are 280 wide since a
        // list this short needs no scroll bar.
        EXPECT_TRUE(has(rows, rect({0, 0, 280, 30}, quorix::EffectSlot::effect_highlight_color))) << s.id;
        EXPECT_TRUE(has(rows, rect({0, 0, 280, 30}, s.row_back_color))) << s.id;
        EXPECT_TRUE(has(rows, "text 42 2 276 26 Glow")) << s.id;

        // Label mode: the face alone, no frame and no icon.
        auto l = make("Gau", false, "Gaussian Blur");
        l->set_colors(s);
        l->show(true);
        host.dispatch_all();
        const std::vector<std::string> label_log = painted(*l);
        EXPECT_TRUE(has(label_log, rect({0, 0, 300, 85}, s.prefs_back_color))) << s.id;
        // The same log lines that search mode must contain are required to be absent here.
        EXPECT_FALSE(has(label_log, "image 10 10 25 25")) << s.id;
        EXPECT_FALSE(has(label_log, "frame 9.5 9.5 290.5 35.5 " + qx_prefs_test::colour(s.button_text_color))) << s.id;
    }
}

}  // namespace
