// The palette's preferences command on the headless backend: the catalogue rebuilt first, the
// modal window over copies, OK taking every copy over and saving the files, Cancel and Escape
// leaving everything as it was, and show requests ignored while the window runs.

#include <string>
#include <vector>

#include "kdsdk/ui/images/png_writer.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/palette/settings_folders.h"
#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::EffectListEntry;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

constexpr int vk_escape = 27;

// Each test puts its steps into the modal loop through run_preferences and checks the palette, the
// settings and the files once the command has returned. The base fixture owns the palette and the
// settings it points to; this class adds a listener that stands in for the program around the
// palette and answers its rebuild requests.
class PreferencesCommand : public preferences_fixture {
protected:
    // The settings and list files are put in place before the palette is made and the listener is
    // added after it, so `requests` holds only what a test's own commands cause. The lists give
    // one favourite, one blacklisted effect and two filled shortcut slots.
    PreferencesCommand() {
        settings.shortcut = 1;
        palette("gaussian blur\n-noise\n", "Gau = gaussian blur\nDro = drop shadow\n");
        ui::event_manager::instance()->add_event(palette_.get(), &core, ui::event_type::capture_request,
                                                 [this](const ui::event_info& e) {
                                                     requests.push_back(static_cast<int>(e.parameter));
                                                     // The rebuild is answered at once, inside
                                                     // run_command, so the window is made over the new
                                                     // catalogue.
                                                     if (e.parameter == quorix::capture_request_rebuild)
                                                         palette_->set_effects(qx_palette::sample_catalogue());
                                                 });
    }

    // Looks the key up in the palette's current catalogue, null when it is not there. Call it
    // afresh instead of keeping the pointer across a command, because each preferences command
    // sets the catalogue again.
    const quorix::EffectEntry* entry(int key) const {
        for (const quorix::EffectEntry& e : palette_->effects()) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }
    // Runs command 4; `edit` runs inside the modal loop with the window, then `end` ends it.
    void run_preferences(std::function<void(PreferencesWindow&)> edit, std::function<void(PreferencesWindow&)> end) {
        // Posted before the command because run_command does not return until the modal loop ends;
        // the task runs inside that loop, when the window can be found by its title.
        host.post_task([this, edit, end] {
            auto* w = dynamic_cast<PreferencesWindow*>(find_window("Preferences"));
            ASSERT_NE(w, nullptr);
            // Kept only as proof that the task ran; tests compare it with null and do not use the
            // window through it afterwards.
            seen = w;
            if (edit) edit(*w);
            end(*w);
        });
        EXPECT_EQ(palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_preferences), -1);
    }
    std::string file(const char* name) const {
        const auto b = qx_test::read_bytes(dir.at(std::string("local/Keldane/") + name));
        return std::string(b.begin(), b.end());
    }
    quorix::EffectsSettings saved() const {
        quorix::EffectsSettings s;
        s.color_scheme = -7;  // no record would leave this
        quorix::read_settings_file(dir.path("local/Keldane/effects_settings"), s, false);
        return s;
    }
    // Every field the window edits, changed: through its controls where they exist.
    void edit_everything(PreferencesWindow& w) {
        // The answer is queued before the click that opens the menu, since the menu takes it from
        // the queue: 1 becomes the colour scheme, and the 2 below becomes the shortcut, which
        // started at 1.
        host.menu_answers.push_back(1);
        post_click(w.color_scheme_box);
        host.menu_answers.push_back(2);
        post_click(w.shortcut_box);
        post_click(w.full_resolution_box);
        // The clicks above are only posted, so these direct changes are posted behind them. The
        // entries are looked up here, after the rebuild, and so belong to the catalogue the
        // palette will keep.
        host.post_task([this, &w] {
            w.settings()->capture_folder = qx_test::utf8_of(dir.folder("elsewhere"));
            w.settings()->custom_key = 0x4B;
            w.settings()->custom_key_name = "K";
            w.favourites().push_back({"blur", entry(13), entry(12)});
            w.blacklist().clear();
            // Slots 0 and 1 come from the shortcuts file, so index 2 is an empty one; the cancel
            // test relies on it being empty again.
            w.shortcut_slots()[2] = {"Lev", entry(14), nullptr};
        });
    }

    ui::event_object core;
    std::vector<int> requests;
    PreferencesWindow* seen = nullptr;
};

TEST_F(PreferencesCommand, OkTakesEveryFieldAndListOverAndSavesTheFiles) {
    const std::int64_t news_time = settings.last_news_time;
    // The OK click is posted from a task of its own, which places it behind the task that
    // edit_everything posts; otherwise the window could close before all the edits are made.
    run_preferences([this](PreferencesWindow& w) { edit_everything(w); },
                    [this](PreferencesWindow& w) { host.post_task([this, &w] { post_click(w.ok_button); }); });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(requests, (std::vector<int>{quorix::capture_request_rebuild}));
    EXPECT_FALSE(palette_->prefs_open());

    EXPECT_EQ(settings.color_scheme, 1);
    EXPECT_EQ(settings.shortcut, 2);
    EXPECT_TRUE(settings.full_resolution);
    EXPECT_EQ(settings.capture_folder, qx_test::utf8_of(dir.at("elsewhere")));
    EXPECT_EQ(settings.custom_key, 0x4B);
    EXPECT_EQ(settings.custom_key_name, "K");
    // The window has no edit for this field, but OK takes the whole settings copy over, so the
    // value must have travelled through the copy.
    EXPECT_EQ(settings.last_news_time, news_time);
    // The palette is in the new scheme.
    EXPECT_EQ(palette_->color_scheme(), &palette_->color_schemes()[1]);
    // Its lists are the copies, pointing into its catalogue.
    ASSERT_EQ(palette_->favourites().size(), 2u);
    // Compares addresses, not names: an entry with the right name from an earlier catalogue would
    // fail here.
    EXPECT_EQ(palette_->favourites()[1].effect, entry(13));
    EXPECT_EQ(palette_->favourites()[1].override_effect, entry(12));
    EXPECT_TRUE(palette_->blacklist().empty());
    ASSERT_EQ(palette_->shortcuts().size(), 9u);
    EXPECT_EQ(palette_->shortcuts()[2].effect, entry(14));

    const quorix::EffectsSettings s = saved();
    EXPECT_EQ(s.color_scheme, 1);
    EXPECT_EQ(s.shortcut, 2);
    EXPECT_TRUE(s.full_resolution);
    EXPECT_EQ(s.capture_folder, settings.capture_folder);
    EXPECT_EQ(s.custom_key, 0x4B);
    EXPECT_EQ(s.custom_key_name, "K");
    // A favourite without an alias is just its name; the added one is written as alias = effect #
    // override. The "-noise" line is gone because the blacklist was cleared.
    EXPECT_EQ(file("effects_search.txt"), "Gaussian Blur\nblur = Fast Box Blur # Drop Shadow\n");
    EXPECT_NE(file("effects_shortcuts.txt").find("Lev"), std::string::npos);
}

TEST_F(PreferencesCommand, CancelAndEscapeLeaveEverythingAsItWasButTheCatalogueIsRebuilt) {
    for (const char* how : {"cancel", "escape"}) {
        SCOPED_TRACE(how);
        // Both passes share one palette, so the requests of the first must not count in the
        // second.
        requests.clear();
        const quorix::EffectsSettings before = settings;
        const std::string search = file("effects_search.txt"), shortcuts = file("effects_shortcuts.txt");
        // The fixture writes no settings file, so its content is compared only if something has
        // already saved one.
        const bool has_settings_file = std::filesystem::exists(dir.at("local/Keldane/effects_settings"));
        const std::string settings_file = has_settings_file ? file("effects_settings") : "";
        // Only the size is compared later, because these entries point into the catalogue from
        // before the rebuild.
        const std::vector<EffectListEntry> favs = palette_->favourites();
        const std::string mode = how;
        run_preferences([this](PreferencesWindow& w) { edit_everything(w); },
                        [this, mode](PreferencesWindow& w) {
                            host.post_task([this, &w, mode] {
                                if (mode == "cancel")
                                    post_click(w.cancel_button);
                                else
                                    host.post_key(w, vk_escape);
                            });
                        });
        EXPECT_EQ(requests, (std::vector<int>{quorix::capture_request_rebuild}));
        EXPECT_EQ(settings.color_scheme, before.color_scheme);
        EXPECT_EQ(settings.shortcut, before.shortcut);
        EXPECT_EQ(settings.full_resolution, before.full_resolution);
        EXPECT_EQ(settings.capture_folder, before.capture_folder);
        EXPECT_EQ(settings.custom_key, before.custom_key);
        EXPECT_EQ(palette_->color_scheme(), &palette_->color_schemes()[0]);
        ASSERT_EQ(palette_->favourites().size(), favs.size());
        EXPECT_EQ(palette_->blacklist().size(), 1u);
        EXPECT_EQ(palette_->shortcuts()[2].effect, nullptr);
        EXPECT_EQ(file("effects_search.txt"), search);
        EXPECT_EQ(file("effects_shortcuts.txt"), shortcuts);
        if (has_settings_file) EXPECT_EQ(file("effects_settings"), settings_file);
        EXPECT_FALSE(palette_->prefs_open());
    }
}

TEST_F(PreferencesCommand, ShowRequestsAndASecondPreferencesCommandAreIgnoredWhileTheWindowRuns) {
    int windows_seen = 0;
    run_preferences(
        [&](PreferencesWindow&) {
            EXPECT_TRUE(palette_->prefs_open());
            palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_show);
            EXPECT_FALSE(palette_->is_shown());
            // Counted around the nested command alone, so the preferences window already open does
            // not count and a second one would give 1.
            const std::size_t before = host.windows.size();
            palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_preferences);
            windows_seen = static_cast<int>(host.windows.size() - before);
        },
        [](PreferencesWindow& w) { w.end_modal(0); });
    EXPECT_EQ(windows_seen, 0);
    EXPECT_FALSE(palette_->prefs_open());
    // The same request now works, which shows that it was the running window that held it back
    // before.
    palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_show);
    EXPECT_TRUE(palette_->is_shown());
}

TEST_F(PreferencesCommand, StoredValuesOutsideTheKnownRangesSurviveAnOkThatLeavesThemAlone) {
    // The palette falls back to scheme 0 for the stored 5, yet OK must write back 5 and not the
    // index in use.
    settings.color_scheme = 5;
    settings.shortcut = 9;
    run_preferences({}, [this](PreferencesWindow& w) { host.post_task([this, &w] { post_click(w.ok_button); }); });
    EXPECT_EQ(settings.color_scheme, 5);
    EXPECT_EQ(settings.shortcut, 9);
    EXPECT_EQ(palette_->color_scheme(), &palette_->color_schemes()[0]);
    EXPECT_EQ(saved().color_scheme, 5);
    EXPECT_EQ(saved().shortcut, 9);
}

TEST_F(PreferencesCommand, AVisibleGalleryIsShownAgainWhenTheSchemeOrTheFolderChanged) {
    std::vector<std::uint8_t> rgba(64 * 36 * 4, 200);
    // Each folder holds one image with its own name, so the tile names tell which folder the
    // gallery has read.
    qx_test::write_bytes(dir.at("capture/a.png"), ui::encode_png(64, 36, true, rgba.data()));
    qx_test::write_bytes(dir.folder("other") / "b.png", ui::encode_png(64, 36, true, rgba.data()));
    struct row {
        const char* what;
        bool visible;
        int scheme;
        const char* folder;
        int expected_scheme;
        std::vector<std::string> expected_tiles;
    };
    // The first two rows change one thing each. The hidden row changes both, yet expects scheme 0
    // and a.png, since a hidden gallery is not refreshed.
    const row rows[] = {
        {"scheme changed", true, 1, "capture", 1, {"a.png"}},
        {"folder changed", true, 0, "other", 0, {"b.png"}},
        {"nothing changed", true, 0, "capture", 0, {"a.png"}},
        {"hidden", false, 1, "other", 0, {"a.png"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The previous row ended with OK and left its values in the settings, so they are put back
        // before the gallery is opened.
        settings.color_scheme = 0;
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        palette_->apply_color_scheme(0, false);
        palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
        quorix::GalleryPopupWindow& g = *palette_->gallery();
        // Hidden only after the gallery command has filled it, so there are old tiles and an old
        // scheme to find unchanged.
        if (!r.visible) g.show(false);
        const std::string folder = qx_test::utf8_of(dir.at(r.folder));
        const int scheme = r.scheme;
        run_preferences(
            [&, folder, scheme](PreferencesWindow& w) {
                w.settings()->capture_folder = folder;
                w.settings()->color_scheme = scheme;
            },
            [this](PreferencesWindow& w) { w.end_modal(1); });
        EXPECT_EQ(g.native().is_shown(), r.visible);
        EXPECT_EQ(g.scheme(), &palette_->color_schemes()[static_cast<std::size_t>(r.expected_scheme)]);
        std::vector<std::string> tiles;
        for (const quorix::GalleryThumbnail* t : g.tiles_in_order()) tiles.push_back(t->path().filename().to_string());
        EXPECT_EQ(tiles, r.expected_tiles);
    }
}

}  // namespace
