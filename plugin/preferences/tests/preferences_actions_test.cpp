// The preferences window's own actions on the headless backend: clearing the thumbnail cache
// (with the gallery open or hidden), choosing the capture folder, resetting every setting and
// list in the copies, and moving the window by its top strip.

#include <string>
#include <vector>

#include "kdsdk/blob_cache.h"
#include "kdsdk/ui/images/png_writer.h"
#include "kdsdk/ui/mouse.h"
#include "plugin/gallery/gallery_popup_window.h"
#include "plugin/gallery/thumbnail_cache.h"
#include "plugin/palette/effects_message_popup.h"
#include "plugin/preferences/tests/preferences_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using quorix::PreferencesWindow;
using qx_prefs_test::preferences_fixture;

std::vector<std::uint8_t> png(int w, int h) {
    // Four bytes per pixel, all 200, so a 64 x 36 picture takes 9216 bytes. The cast comes first
    // so the whole product is computed as size_t.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 200);
    return ui::encode_png(w, h, true, rgba.data());
}

class PreferencesActions : public preferences_fixture {
protected:
    // Runs the queue until the click is handled. A test that has to answer the Reset question uses
    // post_click() instead, because its answer must be queued before anything is dispatched.
    void click(ui::widget& w) {
        post_click(w);
        host.dispatch_all();
    }
    // The suffix is added to one base name: "" gives the cache file itself, ".header" the second
    // file beside it.
    bool cache_file(const char* suffix) const {
        return std::filesystem::exists(dir.at(std::string("local/Keldane/effects_cache") + suffix));
    }
    // Posted after the click: answers the Reset question once it opens, noting where it opened
    // (screen, units).
    void answer_reset(bool yes) {
        // Only queued here, so it runs in the caller's later dispatch_all(), behind the click
        // posted before it. The flag is captured by value because this function has returned by
        // then. A failed ASSERT leaves just the lambda, and asked_at then keeps its start value.
        host.post_task([this, yes] {
            auto* q = dynamic_cast<quorix::EffectsMessagePopup*>(find_window("Reset Settings"));
            ASSERT_NE(q, nullptr);
            asked_at = {q->native().get_frame_rect().x, q->native().get_frame_rect().y};
            // The cast gives both branches the type ui::widget&, so the result refers to the real
            // button.
            post_click(yes ? static_cast<ui::widget&>(q->yes_button) : q->no_button);
        });
    }
    // Stays at -1, -1 unless the question was found open, which lets a test tell "answered No"
    // from "never asked".
    kdsdk::_vec2<int> asked_at{-1, -1};
};

// Hiding the gallery before the clear is what separates this case from the next one: the tiles and
// the selection are dropped at once, and no scan runs until the gallery is shown again.
TEST_F(PreferencesActions, ClearDeletesBothCacheFilesAndAHiddenGalleryLosesItsTiles) {
    qx_test::write_bytes(dir.at("capture/a.png"), png(64, 36));
    palette().run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    quorix::GalleryPopupWindow& g = *palette().gallery();
    ASSERT_EQ(g.thumbnails().size(), 1u);
    ASSERT_TRUE(cache_file("") && cache_file(".header"));
    g.show(false);

    click(window().clear_cache_button);
    EXPECT_FALSE(cache_file(""));
    EXPECT_FALSE(cache_file(".header"));
    EXPECT_TRUE(g.thumbnails().empty());
    EXPECT_TRUE(g.selection().empty());
    EXPECT_EQ(find_window("Reset Settings"), nullptr);  // nothing is asked
    // The next show makes them anew.
    g.show_gallery(palette().color_scheme());
    EXPECT_EQ(g.thumbnails().size(), 1u);
    // One image and one thumbnail made: the tile was built from the picture, not read back from a
    // cache.
    EXPECT_EQ(g.thumbnails_made(), 1);
}

TEST_F(PreferencesActions, ClearRescansAVisibleGalleryFromItsFiles) {
    qx_test::write_bytes(dir.at("capture/a.png"), png(64, 36));
    qx_test::write_bytes(dir.at("capture/b.png"), png(36, 64));
    palette().run_command("Demo", "Comp 1", "Solid 1", quorix::palette_gallery);
    quorix::GalleryPopupWindow& g = *palette().gallery();
    ASSERT_EQ(g.thumbnails().size(), 2u);
    {
        // Something else the cache held before the clear.
        kdsdk::blob_cache c;
        // The inner scope destroys this cache object before the click, so the test holds none of
        // its own while the files are deleted.
        c.open(quorix::thumbnail_cache_path());
        // The key belongs to neither picture, so the rescan has no reason to write it again.
        // Finding it afterwards would mean the old contents survived.
        ASSERT_TRUE(c.put("stale", "x", 1));
    }
    click(window().clear_cache_button);
    EXPECT_EQ(g.thumbnails().size(), 2u);
    EXPECT_EQ(g.thumbnails_made(), 2);  // none came from the old cache
    ASSERT_EQ(g.selection().size(), 1u);
    kdsdk::blob_cache c;
    c.open(quorix::thumbnail_cache_path());
    EXPECT_TRUE(c.get("stale").empty());
}

TEST_F(PreferencesActions, ClearWithoutAGalleryOrACacheIsHarmless) {
    click(window().clear_cache_button);
    EXPECT_FALSE(cache_file(""));
    EXPECT_EQ(palette().gallery(), nullptr);
}

TEST_F(PreferencesActions, ChooseTakesTheFolderAndRenewsTheTooltipAndACancelKeepsTheOld) {
    PreferencesWindow& w = window();
    // A copy, since the second click changes the field it is compared with.
    const std::string old = settings_copy.capture_folder;
    click(w.choose_folder_button);  // cancelled: the script has no answer
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, 2);
    EXPECT_EQ(shell.calls[0].title, "Select Folder");
    EXPECT_EQ(kdsdk::file_path(shell.calls[0].start), kdsdk::file_path(old));
    EXPECT_EQ(settings_copy.capture_folder, old);
    EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{old}));

    // A folder that does not exist yet is taken as it is: saving the settings creates it.
    const kdsdk::file_path chosen = dir.path("new shots");
    // The scripted dialog takes its answer from this list. It was empty for the first click, which
    // therefore counted as a cancel.
    shell.folder_answers.push_back(chosen);
    click(w.choose_folder_button);
    EXPECT_EQ(settings_copy.capture_folder, chosen.to_string());
    EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{chosen.to_string()}));
    EXPECT_FALSE(std::filesystem::exists(dir.at("new shots")));
    // The window edits settings_copy; the settings in use still hold the old folder.
    EXPECT_EQ(settings.capture_folder, old);
}

TEST_F(PreferencesActions, ResetEmptiesTheCopiesKeepsTheNewsTimeAndLeavesTheWindowsColours) {
    settings.color_scheme = 1;
    settings.shortcut = 4;
    settings.full_resolution = true;
    settings.custom_key = 0x4B;
    settings.custom_ctrl = 1;
    settings.custom_key_name = "K";
    settings.last_news_time = 1'234'567;
    palette("gaussian blur\nglow\n-noise\n", "Gau = gaussian blur\nDro = drop shadow\nEch = echo\n");
    PreferencesWindow& w = window();
    // The label carries the custom key before the reset, so the plain "Custom" checked later shows
    // that the item's text was renewed, not just the selection.
    ASSERT_EQ(w.shortcut_box.items()[4].text, "Custom| CTRL + K");
    shell.folder_answers.push_back(dir.path("elsewhere"));
    click(w.choose_folder_button);

    // Posted, not clicked: click() would dispatch before answer_reset() had queued its task.
    post_click(w.reset_button);
    answer_reset(true);
    host.dispatch_all();
    // Just below the button, on the screen.
    const kdsdk::ivec4 r = w.window_rect_units();
    // The button's bottom edge is 112 + 20 = 132 units below the window's top, and the question
    // opens one unit under it.
    EXPECT_EQ(asked_at, (kdsdk::_vec2<int>{r.x + 325, r.y + 112 + 20 + 1}));

    const quorix::EffectsSettings defaults;
    EXPECT_EQ(settings_copy.color_scheme, 0);
    EXPECT_EQ(settings_copy.shortcut, 0);
    EXPECT_FALSE(settings_copy.full_resolution);
    EXPECT_EQ(settings_copy.capture_folder, defaults.capture_folder);
    EXPECT_EQ(settings_copy.custom_key, -1);
    EXPECT_EQ(settings_copy.custom_key_name, "");
    // This field must survive, so a reset cannot simply assign default settings over the copy.
    EXPECT_EQ(settings_copy.last_news_time, 1'234'567);
    EXPECT_EQ(w.color_scheme_box.selected_index(), 0);
    EXPECT_EQ(w.shortcut_box.selected_index(), 0);
    EXPECT_EQ(w.shortcut_box.items()[4].text, "Custom");
    EXPECT_FALSE(w.full_resolution_box.is_selected());
    EXPECT_EQ(w.tooltip_texts(&w.choose_folder_button), (std::vector<std::string>{defaults.capture_folder}));
    // The window stays Light until the user chooses.
    EXPECT_EQ(w.color_scheme(), &palette().color_schemes()[1]);
    // The slots are emptied in place and stay nine, while the two lists below shrink to nothing.
    // The ASSERT also keeps the loop from passing on an empty vector.
    ASSERT_EQ(slots.size(), 9u);
    for (const quorix::EffectListEntry& slot : slots) {
        EXPECT_EQ(slot.key, "");
        EXPECT_EQ(slot.effect, nullptr);
    }
    EXPECT_TRUE(favourites.empty());
    EXPECT_TRUE(blacklist.empty());
    // Only the copies changed.
    EXPECT_EQ(settings.color_scheme, 1);
    EXPECT_EQ(palette().favourites().size(), 2u);
    EXPECT_EQ(palette().shortcuts()[0].key, "Gau");
}

TEST_F(PreferencesActions, ResetAnsweredNoChangesNothing) {
    settings.shortcut = 2;
    palette("glow\n", "Gau = gaussian blur\n");
    PreferencesWindow& w = window();
    post_click(w.reset_button);
    answer_reset(false);
    host.dispatch_all();
    // Proves the question did open; without it the checks below would also pass if the click had
    // done nothing.
    EXPECT_NE(asked_at.x, -1);
    EXPECT_EQ(settings_copy.shortcut, 2);
    EXPECT_EQ(favourites.size(), 1u);
    EXPECT_EQ(slots[0].key, "Gau");
}

TEST_F(PreferencesActions, TheTopStripMovesTheWindowAndNothingElseDoes) {
    PreferencesWindow& w = window();
    w.show(true);
    w.set_rect({200, 100, 1000, 568});
    auto at = [&] { return kdsdk::_vec2<int>{w.native().get_frame_rect().x, w.native().get_frame_rect().y}; };
    struct row {
        const char* what;
        int press_y;
        bool maximized;
        kdsdk::_vec2<int> moved;
    };
    // The strip covers y 0 to 29, so 29 and 30 test both sides of its edge. The maximized row
    // presses well inside the strip, leaving the flag as the only thing that can stop the move.
    const row rows[] = {
        {"in the strip", 29, false, {-300, 50}},
        {"below the strip", 30, false, {0, 0}},
        {"maximized", 10, true, {0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the same place, since the first one leaves the window at (-100,
        // 150).
        w.set_rect({200, 100, 1000, 568});
        w.native().maximized = r.maximized;
        // The moves stay off the controls and the lists: a release over a list's "New +" row
        // would open the picker.
        host.post_mouse_down(w, {600, r.press_y});
        host.post_mouse_move(w, {300, r.press_y + 50});
        host.dispatch_all();
        // Checked before the release: the window follows the mouse during the drag. From (600, 29)
        // to (300, 79) is -300 and +50.
        EXPECT_EQ(at(), (kdsdk::_vec2<int>{200 + r.moved.x, 100 + r.moved.y}));
        host.post_mouse_up(w, {300, r.press_y + 50});
        host.dispatch_all();
        EXPECT_EQ(ui::mouse::get_captured_widget(), nullptr);
        // Once released, the mouse moves nothing.
        const kdsdk::_vec2<int> before = at();
        // The point lies within the strip, so a drag that was still running would move the window.
        host.post_mouse_move(w, {300, 10});
        host.dispatch_all();
        EXPECT_EQ(at(), before);
    }
    w.native().maximized = false;
    // The window keeps its size.
    EXPECT_EQ(w.get_client_rect().w, 1000);
}

}  // namespace
