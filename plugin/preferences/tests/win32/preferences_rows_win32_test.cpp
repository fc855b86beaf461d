// The rows of the preferences window under a real window system: the inline remove button
// takes its own row away inside the row's handler, twice in a row, and the window goes on
// answering (the list's "New +" row, then OK). Each run leaves "preferences_rows_removed.png"
// in the working folder for a look.

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/text.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/preferences/preferences_window.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectListEntry;
using quorix::PreferencesWindow;

const quorix::EffectEntry* named(const std::vector<quorix::EffectEntry>& c, const char* name) {
    for (const quorix::EffectEntry& e : c)
        if (e.name == name) return &e;
    return nullptr;
}

class PreferencesRowsOnWin32 : public platform_test, public event_object {
protected:
    PreferencesRowsOnWin32() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, qx_test::kd(dir.folder("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, qx_test::kd(dir.folder("common")));
        settings.capture_folder = qx_test::utf8_of(dir.folder("capture"));
        palette = std::make_unique<quorix::EffectsPopupWindow>(main_.parent, &settings);
        palette->set_effects({effect(10, "Gaussian Blur"), effect(15, "Curves"), effect(17, "Fill"),
                              effect(19, "Noise"), effect(20, "Echo")});
        for (const char* n : {"Gaussian Blur", "Curves", "Fill"}) {
            const quorix::EffectEntry* e = named(palette->effects(), n);
            favourites.push_back({e->lower_name, e, nullptr});
        }
        const quorix::EffectEntry* noise = named(palette->effects(), "Noise");
        blacklist.push_back({noise->lower_name, noise, nullptr});
        slots = palette->shortcuts();
        copy = settings;
        prefs = std::make_unique<PreferencesWindow>(*palette, palette->color_schemes(), copy, slots, favourites,
                                                    blacklist, palette->effects());
    }
    ~PreferencesRowsOnWin32() override {
        prefs.reset();
        palette.reset();
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }
    static quorix::EffectEntry effect(std::int32_t key, const char* name) {
        quorix::EffectEntry e;
        e.key = key;
        e.name = name;
        e.lower_name = kdsdk::to_lower(name);
        e.category = "Test";
        return e;
    }

    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    system_parent main_{1200, 800};
    std::unique_ptr<quorix::EffectsPopupWindow> palette;
    quorix::EffectsSettings copy;
    std::vector<EffectListEntry> slots, favourites, blacklist;
    std::unique_ptr<PreferencesWindow> prefs;
};

using PreferencesRowsOnDesktop = PreferencesRowsOnWin32;

TEST_F(PreferencesRowsOnDesktop, TheRemoveButtonTakesItsOwnRowAndTheWindowGoesOn) {
    // The favourites list at (510, 62), rows 462 wide: the remove button at the right end of
    // the name column, x 510 + 176 to 510 + 206.
    const int remove_x = 510 + 462 - 30 - 154 - 102 + 15, row0_y = 62 + 15;
    int step = 0;
    std::size_t after_first = 0, after_second = 0;
    RECT client{};
    screen_capture* shot = nullptr;
    std::unique_ptr<screen_capture> kept;
    // Each tick does the next step once the one before has been handled.
    event_manager::instance()->add_event(&prefs->root(), this, event_type::timer, [&](const event_info& e) {
        if (e.parameter != 7) return;
        switch (step++) {
        case 0: post_click(*prefs, remove_x, row0_y); break;
        case 1:
            after_first = favourites.size();
            post_click(*prefs, remove_x, row0_y);
            break;
        case 2: {
            // Off the list, so that no row is drawn hovered.
            after_second = favourites.size();
            const int px = MulDiv(500, prefs->native().dpi_x(), 96), py = MulDiv(300, prefs->native().dpi_y(), 96);
            point_at(*prefs, px, py);
            PostMessageW(hwnd(*prefs), WM_MOUSEMOVE, 0, MAKELPARAM(px, py));
            break;
        }
        case 3: {
            client = client_on_screen(*prefs);
            kept = std::make_unique<screen_capture>(client);
            shot = kept.get();
            save_png(*shot, client, "preferences_rows_removed.png");
            break;
        }
        case 4: post_click(*prefs, 325 + 70, 31 + 10); break;  // OK
        default: prefs->end_modal(-1); break;                  // still running: the window stopped answering
        }
    });
    prefs->root().add_timer(7, 400, false);
    const int result = prefs->show_modal();
    prefs->root().remove_timer(7);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(after_first, 2u);
    EXPECT_EQ(after_second, 1u);
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].effect->name, "Fill");
    ASSERT_EQ(prefs->favorite_list.rows.size(), 1u);
    EXPECT_EQ(prefs->favorite_list.rows[0]->entry, &favourites[0]);
    // On the screen: the name of the one row left, then "New +", then the empty list.
    ASSERT_NE(shot, nullptr);
    const quorix::EffectsColorScheme& s = palette->color_schemes()[0];
    auto name_band = [&](int row) {
        const int dx = prefs->native().dpi_x(), dy = prefs->native().dpi_y();
        return RECT{client.left + MulDiv(515, dx, 96), client.top + MulDiv(62 + 30 * row + 2, dy, 96),
                    client.left + MulDiv(680, dx, 96), client.top + MulDiv(62 + 30 * row + 28, dy, 96)};
    };
    const std::uint32_t back = rgb_over(s.prefs_row_back_color);
    EXPECT_GT(differing(*shot, name_band(0), back), 20);  // "Fill"
    EXPECT_GT(differing(*shot, name_band(1), back), 10);  // "New +"
    EXPECT_EQ(differing(*shot, name_band(2), rgb_over(s.prefs_list_back_color)), 0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
