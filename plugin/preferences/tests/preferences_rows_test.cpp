// The rows of the preferences window's three lists on the headless backend, through real
// presses and releases: every edit the rows offer, made on the window's copies through the
// picker, the alias popup, the row menus and the inline buttons; and, through the palette's
// preferences command, OK handing the edits to the palette's search while Cancel hands none.

#include <functional>
#include <string>
#include <vector>

#include "plugin/palette/result_list.h"
#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::EffectListEntry;
using quorix::PreferencesEffectSlot;
using quorix::PreferencesEffectsScrollPanel;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

constexpr int right_button = 2;

// Favourites: Gaussian Blur, Curves found by "shine", Fill applying Grid instead; Noise
// blacklisted; two shortcut slots.
constexpr const char* search_file = "gaussian blur\nshine = curves\nfill # grid\n-noise\n";
constexpr const char* shortcuts_file = "Gau = gaussian blur\nDro = drop shadow\n";

// "Name", or "key=Name" when the key is an alias or a label, with ">Override" when set; "-"
// for an empty slot.
std::string describe(const std::vector<EffectListEntry>& list) {
    std::string s;
    for (const EffectListEntry& e : list) {
        if (!s.empty()) s += ", ";
        if (!e.effect) {
            s += "-";
            continue;
        }
        if (e.key != e.effect->lower_name) s += e.key + "=";
        s += e.effect->name;
        if (e.override_effect) s += ">" + e.override_effect->name;
    }
    return s;
}

class PreferencesRows : public preferences_fixture {
protected:
    PreferencesRows() { palette(search_file, shortcuts_file); }

    // Steps run one after the other inside the window's modal loop, each posted when the one
    // before has run: a step that opens a popup has the next one answer it.
    void run(std::vector<std::function<void()>> steps) {
        steps.push_back([this] { prefs->end_modal(1); });
        chain(std::move(steps), 0);
        prefs->show_modal();
    }
    void chain(std::vector<std::function<void()>> steps, std::size_t i) {
        if (i == steps.size()) return;
        host.post_task([this, steps = std::move(steps), i]() mutable {
            steps[i]();
            chain(std::move(steps), i + 1);
        });
    }

    // A press and release on a point of a widget, in its own units.
    std::function<void()> click(ui::widget& w, int x, int y, int button = 0) {
        return [this, &w, x, y, button] {
            const kdsdk::_vec2<int> at = client_position(w);
            const kdsdk::_vec2<int> p{at.x + x, at.y + y};
            host.post_mouse_move(*w.get_window(), p);
            host.post_mouse_down(*w.get_window(), p, button);
            host.post_mouse_up(*w.get_window(), p, button);
        };
    }
    std::function<void()> click_row(PreferencesEffectsScrollPanel& list, std::size_t row, int x = 20, int button = 0) {
        return [this, &list, row, x, button] { click(*list.rows.at(row), x, 15, button)(); };
    }
    std::function<void()> right_click_row(PreferencesEffectsScrollPanel& list, std::size_t row, int answer) {
        return [this, &list, row, answer] {
            host.menu_answers.push_back(answer);
            click(*list.rows.at(row), 20, 15, right_button)();
        };
    }
    // Types into the popup with that title and presses Enter (the system activates a shown
    // popup first).
    std::function<void()> answer(std::string title, std::string text) {
        return [this, title, text] {
            ui::window* popup = find_window(title);
            ASSERT_NE(popup, nullptr) << title;
            titles.push_back(title);
            host.post_event(*popup, ui::event_type::focus_gained);
            for (char c : text) host.post_char(*popup, static_cast<char16_t>(c));
            host.post_char(*popup, u'\r');
        };
    }

    // Escape typed into the popup with that title.
    std::function<void()> escape(std::string title) {
        return [this, title] {
            ui::window* popup = find_window(title);
            ASSERT_NE(popup, nullptr) << title;
            titles.push_back(title);
            host.post_event(*popup, ui::event_type::focus_gained);
            host.post_char(*popup, u'\x1B');
        };
    }

    std::vector<std::string> titles;
};

TEST_F(PreferencesRows, EachEditChangesTheCopiesOnly) {
    struct Case {
        const char* what;
        std::function<std::vector<std::function<void()>>(PreferencesWindow&)> steps;
        std::vector<std::string> popups;
        const char* slots;
        const char* favourites;
        const char* blacklist;
    };
    const char* slots0 = "Gau=Gaussian Blur, Dro=Drop Shadow, -, -, -, -, -, -, -";
    const char* favs0 = "Gaussian Blur, shine=Curves, Fill>Grid";
    const Case cases[] = {
        {"set shortcut on an empty slot: the first free slot takes it",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.shortcut_list, 5), answer("Set Shortcut", "tin")};
         },
         {"Set Shortcut"},
         "Gau=Gaussian Blur, Dro=Drop Shadow, Tin=Tint, -, -, -, -, -, -",
         favs0,
         "Noise"},
        {"edit a slot's label",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.shortcut_list, 0),
                                                       answer("Set Label for Gaussian Blur", "Bx")};
         },
         {"Set Label for Gaussian Blur"},
         "Bx=Gaussian Blur, Dro=Drop Shadow, -, -, -, -, -, -, -",
         favs0,
         "Noise"},
        {"clear a slot through its menu",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{right_click_row(w.shortcut_list, 0, 4)};
         },
         {},
         "Dro=Drop Shadow, -, -, -, -, -, -, -, -",
         favs0,
         "Noise"},
        {"clear a slot through its inline button",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{
                 [&, this] { click(w.shortcut_list.rows[0]->remove_button, 15, 15)(); }};
         },
         {},
         "Dro=Drop Shadow, -, -, -, -, -, -, -, -",
         favs0,
         "Noise"},
        {"add a favourite through the picker",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{[&, this] { click(*w.favorite_list.new_row, 20, 15)(); },
                                                       answer("Add New Effect", "echo")};
         },
         {"Add New Effect"},
         slots0,
         "Gaussian Blur, shine=Curves, Fill>Grid, Echo",
         "Noise"},
        {"give a favourite an alias",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.favorite_list, 0), answer("Add Alias", "Soft")};
         },
         {"Add Alias"},
         slots0,
         "soft=Gaussian Blur, shine=Curves, Fill>Grid",
         "Noise"},
        {"an empty alias keeps the key",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.favorite_list, 0), answer("Add Alias", "")};
         },
         {"Add Alias"},
         slots0,
         favs0,
         "Noise"},
        {"Escape in the picker changes nothing",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.shortcut_list, 5), escape("Set Shortcut"),
                                                       [&, this] { click(*w.favorite_list.new_row, 20, 15)(); },
                                                       escape("Add New Effect")};
         },
         {"Set Shortcut", "Add New Effect"},
         slots0,
         favs0,
         "Noise"},
        {"give a favourite an override: only presets are offered",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{click_row(w.favorite_list, 0, 462 - 60),
                                                       answer("Set Override", "g")};
         },
         {"Set Override"},
         slots0,
         "Gaussian Blur>Glow, shine=Curves, Fill>Grid",
         "Noise"},
        {"remove a favourite through its inline button",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{
                 [&, this] { click(w.favorite_list.rows[1]->remove_button, 15, 15)(); }};
         },
         {},
         slots0,
         "Gaussian Blur, Fill>Grid",
         "Noise"},
        {"clear an alias and an override through the inline buttons",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{
                 [&, this] { click(w.favorite_list.rows[1]->alias_button, 15, 15)(); },
                 [&, this] { click(w.favorite_list.rows[2]->override_button, 15, 15)(); }};
         },
         {},
         slots0,
         "Gaussian Blur, Curves, Fill",
         "Noise"},
        {"favourite menu: clear the alias, clear the override, remove",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{right_click_row(w.favorite_list, 1, 4),
                                                       right_click_row(w.favorite_list, 2, 7),
                                                       right_click_row(w.favorite_list, 0, 3)};
         },
         {},
         slots0,
         "Curves, Fill",
         "Noise"},
        {"blacklist an effect through the picker",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{[&, this] { click(*w.blacklist_list.new_row, 20, 15)(); },
                                                       answer("Add New Effect", "tint")};
         },
         {"Add New Effect"},
         slots0,
         favs0,
         "Noise, Tint"},
        {"remove a blacklisted effect through its menu",
         [&](PreferencesWindow& w) {
             return std::vector<std::function<void()>>{right_click_row(w.blacklist_list, 0, 3)};
         },
         {},
         slots0,
         favs0,
         ""},
    };
    const std::vector<EffectListEntry> palette_favourites = palette_->favourites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.reset();
        titles.clear();
        PreferencesWindow& w = window();
        run(c.steps(w));
        EXPECT_EQ(titles, c.popups);
        EXPECT_EQ(describe(slots), c.slots);
        EXPECT_EQ(describe(favourites), c.favourites);
        EXPECT_EQ(describe(blacklist), c.blacklist);
        // Every list shows its entries: rows are made anew after a change of length or order.
        EXPECT_EQ(w.shortcut_list.rows.size(), 9u);
        EXPECT_EQ(w.favorite_list.rows.size(), favourites.size());
        EXPECT_EQ(w.blacklist_list.rows.size(), blacklist.size());
        // The palette's own lists are untouched until OK.
        EXPECT_EQ(describe(palette_->favourites()), describe(palette_favourites));
    }
}

}  // namespace

// Through the palette's preferences command: an alias, an override and a blacklisted effect
// made in the rows reach the palette's search only when the window ends with OK.
class PreferencesRowsToPalette : public PreferencesRows {
protected:
    // The command with the edits, ended by the button.
    void edit_and_end(bool ok) {
        host.post_task([this, ok] {
            auto* w = dynamic_cast<PreferencesWindow*>(find_window("Preferences"));
            ASSERT_NE(w, nullptr);
            chain(
                {click_row(w->favorite_list, 0), answer("Add Alias", "Soft"), click_row(w->favorite_list, 1, 462 - 60),
                 answer("Set Override", "gl"), [this, w] { click(*w->blacklist_list.new_row, 20, 15)(); },
                 answer("Add New Effect", "tint"), [this, w, ok] { post_click(ok ? w->ok_button : w->cancel_button); }},
                0);
        });
        palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_preferences);
    }
    // The palette's rows for a query, by display name.
    std::string rows_for(const std::string& query) {
        palette_->search_box.inside.set_text(query);
        const quorix::SearchResults& r = palette_->list_content.results();
        std::string s;
        for (std::size_t i = 0; i < r.size(); ++i) s += (s.empty() ? "" : ", ") + r.at(i)->name;
        return s;
    }
    const quorix::EffectEntry* curves() const {
        for (const quorix::EffectEntry& e : palette_->effects())
            if (e.name == "Curves") return &e;
        return nullptr;
    }
};

TEST_F(PreferencesRowsToPalette, CancelLeavesTheSearchAsItWas) {
    edit_and_end(false);
    EXPECT_EQ(titles, (std::vector<std::string>{"Add Alias", "Set Override", "Add New Effect"}));
    EXPECT_EQ(rows_for("soft"), "");
    EXPECT_EQ(rows_for("tint"), "Tint");
    EXPECT_EQ(palette_->substitute_override(curves()), curves());
}

TEST_F(PreferencesRowsToPalette, OkHandsTheEditsToTheSearch) {
    edit_and_end(true);
    EXPECT_EQ(titles, (std::vector<std::string>{"Add Alias", "Set Override", "Add New Effect"}));
    // The new alias finds its effect; the blacklisted effect is gone; choosing Curves
    // applies the preset Glow instead.
    EXPECT_EQ(rows_for("soft"), "Gaussian Blur");
    EXPECT_EQ(rows_for("tint"), "");
    const quorix::EffectEntry* instead = palette_->substitute_override(curves());
    ASSERT_NE(instead, nullptr);
    EXPECT_EQ(instead->name, "Glow");
    EXPECT_TRUE(instead->is_preset);
    // And the list file says so for the next run.
    EXPECT_NE(qx_test::read_bytes(dir.at("local/Keldane/effects_search.txt")).size(), 0u);
}

// The inline remove button takes its own row away inside the row's handler: the row is
// retired, not freed, until the handler returns (the sanitizer flavour would see a use after
// free), and the window goes on working with the rows made anew.
TEST_F(PreferencesRows, RemovingARowFromItsOwnButtonLeavesAWorkingWindow) {
    PreferencesWindow& w = window();
    run({[&, this] { click(w.favorite_list.rows[0]->remove_button, 15, 15)(); },
         [&, this] { click(w.favorite_list.rows[0]->remove_button, 15, 15)(); },
         // The list still answers: its "New +" row opens the picker.
         [&, this] { click(*w.favorite_list.new_row, 20, 15)(); }, answer("Add New Effect", "echo"),
         [&, this] { click(w.blacklist_list.rows[0]->remove_button, 15, 15)(); }});
    EXPECT_EQ(describe(favourites), "Fill>Grid, Echo");
    EXPECT_EQ(describe(blacklist), "");
    ASSERT_EQ(w.favorite_list.rows.size(), 2u);
    EXPECT_EQ(w.favorite_list.rows[0]->entry, &favourites[0]);
    EXPECT_EQ(w.favorite_list.rows[1]->entry, &favourites[1]);
}
