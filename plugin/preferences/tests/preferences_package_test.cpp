// The Export and Import buttons of the preferences window on the headless backend: the package
// made from the window's copies, the controls and lists following an import before its message
// shows, the message popup at the window's centre, a failed import leaving the window alone,
// and Cancel discarding an import that OK takes over. The file dialogs are scripted.

#include <functional>
#include <string>
#include <vector>

#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::EffectListEntry;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

constexpr int vk_return = 13;

// One message popup as the window showed it.
struct shown_message {
    std::string title;
    bool has_text = false;  // the expected text was painted
    kdsdk::ivec4 frame;
};

class PreferencesPackage : public preferences_fixture {
protected:
    PreferencesPackage() {
        dir.folder("capture2");
        dir.folder("out");
        palette("gaussian blur\n-noise\nfbb = fast box blur # drop shadow\n",
                "Gau = gaussian blur\nDro = drop shadow\n");
    }
    const quorix::EffectEntry* entry(int key) const {
        for (const quorix::EffectEntry& e : palette_->effects()) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }

    // Clicks the button; when the message popup titled `title` opens, `inside` runs (the
    // window's state as the user sees it behind the message), the painted text is looked for
    // and the popup is closed with Enter.
    void click_through(ui::widget& button, const std::string& title, const std::string& text,
                       std::function<void()> inside = {}) {
        post_click(button);
        host.post_task([this, title, text, inside] {
            ui::window* popup = find_window(title);
            ASSERT_NE(popup, nullptr) << title;
            if (inside) inside();
            auto& native = static_cast<ui::headless::headless_window&>(popup->native());
            auto& log = static_cast<ui::headless::headless_drawer&>(popup->drawer()->native()).log;
            log.clear();
            popup->root().update(true);
            shown_message m{native.title(), false, native.get_frame_rect()};
            for (const std::string& line : log)
                m.has_text = m.has_text || (line.rfind("text ", 0) == 0 && line.size() >= text.size() &&
                                            line.compare(line.size() - text.size(), text.size(), text) == 0);
            messages.push_back(m);
            // The system activates the shown popup, which focuses its OK button.
            host.post_event(*popup, ui::event_type::focus_gained);
            host.post_key(*popup, vk_return);
        });
        host.dispatch_all();
    }

    // The copies as the user edits them before an export: every field and list changed.
    void edit_copies(PreferencesWindow& w) {
        w.settings()->color_scheme = 1;
        w.settings()->shortcut = 4;
        w.settings()->full_resolution = true;
        w.settings()->capture_folder = qx_test::utf8_of(dir.at("capture2"));
        w.settings()->custom_key = 0x4B;
        w.settings()->custom_ctrl = 1;
        w.settings()->custom_key_name = "K";
        w.favourites() = {{"blur", entry(13), entry(12)}, {"curves", entry(15), nullptr}};
        w.blacklist() = {{"echo", entry(20), nullptr}};
        w.shortcut_slots()[0] = {"Lev", entry(14), nullptr};
        w.shortcut_slots()[1] = {"Tint", entry(16), nullptr};
    }
    static std::string lists(PreferencesWindow& w) {
        std::string out;
        for (auto* list : {&w.shortcut_slots(), &w.favourites(), &w.blacklist()}) {
            out += "[";
            for (const EffectListEntry& e : *list)
                out += e.effect ? e.key + ">" + e.effect->name +
                                      (e.override_effect ? "#" + e.override_effect->name : "") + ";"
                                : "-;";
            out += "]";
        }
        return out;
    }

    std::vector<shown_message> messages;
};

TEST_F(PreferencesPackage, ExportThenImportBringsTheCopiesBackAndTheControlsFollowBeforeTheMessage) {
    PreferencesWindow& w = window();
    w.show(true);
    edit_copies(w);
    const std::string exported_lists = lists(w);
    const quorix::EffectsSettings exported = *w.settings();
    const kdsdk::file_path package = dir.path("out/mine.qxs");

    shell.file_answers.push_back({package});
    click_through(w.export_button, "Export Successful", "Preferences exported successfully.");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].has_text);
    // Centred on the window's centre.
    const kdsdk::_vec2<int> c = w.centre_units();
    EXPECT_EQ(messages[0].frame.x, c.x - 160);
    EXPECT_EQ(messages[0].frame.y, c.y - messages[0].frame.h / 2);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, 0);
    EXPECT_EQ(shell.calls[0].parent, w.native().native_handle());
    ASSERT_TRUE(std::filesystem::exists(qx_test::fs(package)));

    // Back to the defaults in the copies, as Reset would leave them.
    const std::int64_t news = w.settings()->last_news_time;
    *w.settings() = quorix::EffectsSettings();
    w.settings()->last_news_time = news;
    w.favourites().clear();
    w.blacklist().clear();
    for (EffectListEntry& slot : w.shortcut_slots()) slot = {};
    w.refresh_controls();

    shell.file_answers.push_back({package});
    click_through(w.import_button, "Import Successful", "Preferences imported successfully.", [&] {
        EXPECT_EQ(w.color_scheme_box.selected_index(), 1);
        EXPECT_EQ(w.shortcut_box.selected_index(), 4);
        EXPECT_EQ(w.shortcut_box.items()[4].text, "Custom| CTRL + K");
        EXPECT_TRUE(w.full_resolution_box.is_selected());
        EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{exported.capture_folder}));
        EXPECT_EQ(lists(w), exported_lists);
        // The drop-down chose silently: the window keeps its colours until OK.
        EXPECT_EQ(w.color_scheme(), &palette().color_schemes()[0]);
    });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].has_text);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].kind, 1);

    EXPECT_EQ(w.settings()->color_scheme, 1);
    EXPECT_EQ(w.settings()->custom_key, 0x4B);
    EXPECT_EQ(w.settings()->capture_folder, exported.capture_folder);
    EXPECT_EQ(w.settings()->last_news_time, news);
    EXPECT_EQ(lists(w), exported_lists);
    // Nothing has reached the palette.
    EXPECT_EQ(settings.color_scheme, 0);
    EXPECT_EQ(palette().favourites().size(), 2u);
}

TEST_F(PreferencesPackage, AFailedImportLeavesTheControlsAndListsAlone) {
    PreferencesWindow& w = window();
    w.show(true);
    qx_test::write_bytes(dir.at("out/notes.qxs"), qx_test::text_bytes("not a package"));
    const std::string before = lists(w);
    shell.file_answers.push_back({dir.path("out/notes.qxs")});
    click_through(w.import_button, "Failed to Load", "Unable read from the preferences file you selected.");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].has_text);
    EXPECT_EQ(lists(w), before);
    EXPECT_EQ(w.settings()->capture_folder, settings.capture_folder);
    EXPECT_EQ(w.color_scheme_box.selected_index(), 0);
    EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{settings.capture_folder}));
    EXPECT_EQ(w.shortcut_slots().size(), 9u);
    EXPECT_NE(w.shortcut_slots()[0].effect, nullptr);
}

TEST_F(PreferencesPackage, CancelDiscardsAnImportThatOkTakesOver) {
    // A package made in a first run of the window, which is then cancelled.
    const kdsdk::file_path package = dir.path("out/mine.qxs");
    auto run = [&](std::function<void(PreferencesWindow&)> in_window, bool ok) {
        host.post_task([this, in_window, ok] {
            auto* w = dynamic_cast<PreferencesWindow*>(find_window("Preferences"));
            ASSERT_NE(w, nullptr);
            in_window(*w);
            post_click(ok ? w->ok_button : w->cancel_button);
        });
        palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_preferences);
    };
    auto export_and_import = [&](PreferencesWindow& w, bool do_export) {
        if (do_export) {
            edit_copies(w);
            shell.file_answers.push_back({package});
            click_through(w.export_button, "Export Successful", "Preferences exported successfully.");
        }
        shell.file_answers.push_back({package});
        click_through(w.import_button, "Import Successful", "Preferences imported successfully.");
    };
    const quorix::EffectsSettings before = settings;
    run([&](PreferencesWindow& w) { export_and_import(w, true); }, false);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(settings.color_scheme, before.color_scheme);
    EXPECT_EQ(settings.capture_folder, before.capture_folder);
    EXPECT_EQ(settings.custom_key, -1);
    ASSERT_EQ(palette_->favourites().size(), 2u);
    EXPECT_EQ(palette_->favourites()[0].effect, entry(10));
    EXPECT_EQ(palette_->blacklist().size(), 1u);

    run([&](PreferencesWindow& w) { export_and_import(w, false); }, true);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(settings.color_scheme, 1);
    EXPECT_EQ(settings.shortcut, 4);
    EXPECT_EQ(settings.capture_folder, qx_test::utf8_of(dir.at("capture2")));
    EXPECT_EQ(settings.last_news_time, before.last_news_time);
    EXPECT_EQ(palette_->color_scheme(), &palette_->color_schemes()[1]);
    ASSERT_EQ(palette_->favourites().size(), 2u);
    EXPECT_EQ(palette_->favourites()[0].effect, entry(13));
    EXPECT_EQ(palette_->favourites()[0].override_effect, entry(12));
    ASSERT_EQ(palette_->blacklist().size(), 1u);
    EXPECT_EQ(palette_->blacklist()[0].effect, entry(20));
    EXPECT_EQ(palette_->shortcuts()[1].key, "Tint");
}

}  // namespace
