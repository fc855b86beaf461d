// The palette's road through the simulated host: the shortcut opens it at the mouse cursor in
// the form the project's selection asks for, typing reaches its search box, Escape empties
// the search, a click elsewhere hides it, and quitting destroys it before the library goes.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tools/aesim/host.h"
#include "tools/aesim/tests/road_support.h"

namespace {

using road::dump;
using road::last_palette_state;
using road::user_folder;

aesim::host_config demo_project() {
    aesim::host_config c;
    c.project_name = "Intro.AEP";
    c.footage = {"Clip.mov"};
    c.compositions = {{"Main Comp",
                       {{"Title", "", AEGP_ObjectType_TEXT},
                        {"", "Clip.mov", AEGP_ObjectType_AV},
                        {"Camera 1", "", AEGP_ObjectType_CAMERA}}}};
    c.active_item = 0;
    c.selected_layer = 0;
    return c;
}

class PaletteRoad : public road::host_fixture {};

using PaletteRoadOnDesktop = PaletteRoad;

TEST_F(PaletteRoadOnDesktop, OpensAtTheCursorTakesTypingAndHidesOnAClickElsewhere) {
    start(demo_project());
    // The first run leaves the user's settings file.
    EXPECT_TRUE(std::filesystem::exists(user_folder() / L"effects_settings"));
    h().move_mouse({700, 500});
    shortcut();
    HWND p = palette();
    ASSERT_TRUE(p) << dump(h());
    RECT r{};
    GetWindowRect(p, &r);
    // Full form, empty list: the toolbar band, its bottom edge at the cursor, centred on it.
    EXPECT_EQ(r.right - r.left, 397);
    EXPECT_EQ(r.bottom - r.top, 45);
    EXPECT_EQ(r.left, 700 - 198);
    EXPECT_EQ(r.bottom, 500);
    const auto traces = h().traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(),
                        "Quorix: palette command 0: project \"Intro\", composition \"Main Comp\", layer \"Title\""),
              traces.end())
        << dump(h());

    // The search box takes the focus a quarter second after the show.
    h().wait(400);
    EXPECT_EQ(last_palette_state(h()),
              "palette shown, full form, 397 x 45 at (502, 455), search \"\", focus in the search box");
    // The project installs no effects: the list says so and the window grows by its header.
    h().type_text(L"blur");
    EXPECT_EQ(last_palette_state(h()),
              "palette shown, full form, 397 x 66 at (502, 455), search \"blur\", focus in "
              "the search box, no matches");
    // Escape empties the search and leaves the palette open.
    h().press_keys({VK_ESCAPE});
    EXPECT_TRUE(IsWindowVisible(p));
    EXPECT_EQ(last_palette_state(h()),
              "palette shown, full form, 397 x 45 at (502, 455), search \"\", focus on the window");

    // A click on the host's main window takes the focus: the palette hides.
    h().click({150, 300});
    EXPECT_FALSE(IsWindowVisible(p));
    EXPECT_EQ(last_palette_state(h()), "palette hidden");
}

TEST_F(PaletteRoadOnDesktop, TypingListsTheRowsAndTheKeysMoveTheHighlight) {
    auto config = demo_project();
    // An installed effect without a category is listed among the presets.
    config.installed_effects = {{"Gaussian Blur", "Blur & Sharpen"},
                                {"Blur Reveal", ""},
                                {"Glow", "Stylize"},
                                {"Fast Box Blur", "Blur & Sharpen"},
                                {"Tint", "Color Correction"}};
    start(config);
    h().move_mouse({700, 600});
    shortcut();
    ASSERT_TRUE(palette()) << dump(h());
    h().wait(400);
    h().type_text(L"blur");
    // Effects before presets; the first row highlighted.
    EXPECT_EQ(last_palette_state(h()),
              "palette shown, full form, 397 x 176 at (502, 555), search \"blur\", focus in "
              "the search box, 3 rows: Effects: [Gaussian Blur], Fast Box Blur; Presets: "
              "Blur Reveal");
    RECT r{};
    GetWindowRect(palette(), &r);
    EXPECT_EQ(r.bottom - r.top, 45 + 20 + 2 * 30 + 20 + 30 + 1);
    h().press_keys({VK_TAB});
    EXPECT_NE(last_palette_state(h()).find("Effects: Gaussian Blur, Fast Box Blur; Presets: [Blur Reveal]"),
              std::string::npos)
        << last_palette_state(h());
    h().press_keys({VK_DOWN});  // after the last: the first
    EXPECT_NE(last_palette_state(h()).find("Effects: [Gaussian Blur]"), std::string::npos) << last_palette_state(h());
    h().press_keys({VK_UP});  // before the first: the last
    EXPECT_NE(last_palette_state(h()).find("Presets: [Blur Reveal]"), std::string::npos) << last_palette_state(h());
    // Another letter searches again from the first row.
    h().type_text(L" r");
    EXPECT_NE(last_palette_state(h()).find("1 row: Effects; Presets: [Blur Reveal]"), std::string::npos)
        << last_palette_state(h());
}

TEST_F(PaletteRoadOnDesktop, CompactFormNearTheScreenEdgeAndTheShortcutHides) {
    auto config = demo_project();
    config.selected_layer = 2;  // a camera takes no effects: no layer counts as selected
    start(config);
    h().move_mouse({2, 3});
    shortcut();
    HWND p = palette();
    ASSERT_TRUE(p) << dump(h());
    RECT r{};
    GetWindowRect(p, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 218);
    EXPECT_EQ(r.bottom - r.top, 68);
    EXPECT_EQ(last_palette_state(h()), "palette shown, compact form, 218 x 68 at (0, 0)");
    // The shortcut again: hidden, wherever the focus is.
    shortcut();
    EXPECT_FALSE(IsWindowVisible(p));
}

TEST_F(PaletteRoadOnDesktop, QuitDestroysThePaletteBeforeTheLibraryUnloads) {
    start(demo_project());
    shortcut();
    ASSERT_TRUE(palette());
    h().quit();
    const auto& log = h().log();
    auto at = [&](const std::string& kind, const std::string& detail) {
        return std::find_if(log.begin(), log.end(), [&](const aesim::call_record& r) {
            return r.kind == kind && (detail.empty() ? r.name == "unload" : r.detail == detail);
        });
    };
    const auto destroyed = at("trace", "Quorix: palette destroyed");
    const auto unloaded = at("host", "");
    ASSERT_NE(destroyed, log.end()) << dump(h());
    ASSERT_NE(unloaded, log.end());
    EXPECT_LT(destroyed, unloaded);
    EXPECT_FALSE(palette());
    EXPECT_TRUE(std::filesystem::exists(user_folder() / L"effects_search.txt"));
    host_.reset();
}

}  // namespace
