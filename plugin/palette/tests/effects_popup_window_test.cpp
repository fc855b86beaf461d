// The palette window on the headless platform: its forms, showing and placement, hiding,
// Escape, timers, relayout, painting and the first-run settings file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/support/data_folders.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using quorix::EffectsPopupWindow;
using qx_test::scratch_folder;

// 0x1B is 27, the number the Escape test also posts as a character, so one press arrives there as
// two events with the same value.
constexpr int vk_escape = 0x1B;

std::string folder_text(const std::filesystem::path& p) { return qx_test::utf8_of(p); }

void write_text(const std::filesystem::path& p, const std::string& text) {
    qx_test::write_bytes(p, qx_test::text_bytes(text));
}

std::string read_text(const std::filesystem::path& p) {
    const qx_test::bytes b = qx_test::read_bytes(p);
    return std::string(b.begin(), b.end());
}

// Gives each test its own scratch folder, headless platform and parent window. A test first sets
// the cursor, the settings or the list files, then calls palette() or open(), and reads the
// outcome from the frame, the widgets, the drawing log or the recorded states.
class PaletteWindow : public ::testing::Test {
protected:
    // The DPI is fixed before the parent is attached and before palette() first builds the window,
    // so a derived fixture only has to pass its own value.
    explicit PaletteWindow(int dpi = 96) {
        host.set_screen_dpi(dpi);
        // The palette writes its first settings file into this folder, and a settings save fails
        // when its folder is absent.
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings.capture_folder = folder_text(dir.at("capture"));
        // Answers false for every key code, so keys held down on the machine running the tests
        // cannot change a result.
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
    }
    ~PaletteWindow() override {
        // The palette must go before the members do. Its observer appends to states, which is
        // declared after palette_ and would therefore be destroyed first if the palette were left
        // to the automatic order.
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    // Builds the palette on the first call, not in the constructor, so a test can still change
    // settings or write list files beforehand. After palette_.reset() the next call builds a new
    // one from the same settings, which the first-run test relies on.
    EffectsPopupWindow& palette() {
        if (!palette_) {
            palette_ = std::make_unique<EffectsPopupWindow>(parent, &settings);
            // The observer is attached once construction is over, so states holds nothing reported
            // by the constructor itself.
            palette_->set_state_observer([this](const quorix::palette_state& s) { states.push_back(s.describe()); });
        }
        return *palette_;
    }
    // The downcast is unchecked and holds only because the fixture's platform is the headless one.
    // Like the other helpers that go through palette(), it builds the palette if there is none
    // yet.
    ui::headless::headless_window& native() { return static_cast<ui::headless::headless_window&>(palette().native()); }
    ui::headless::headless_drawer& drawer() {
        return static_cast<ui::headless::headless_drawer&>(palette().drawer()->native());
    }

    // The shortcut's road: the command shows the window, the system then gives it the focus.
    int open(const std::string& layer = "Solid 1", const std::string& comp = "Comp 1") {
        // The result is handed back but does not tell whether the window appeared: the tests get
        // -1 both for a refused request and for a successful one. They look at is_shown() instead.
        const int result = palette().run_command("Demo", comp, layer, quorix::palette_show);
        // A refused request leaves the window hidden, and a hidden window must not be told that it
        // gained the focus.
        if (palette().is_shown()) host.post_event(palette(), ui::event_type::focus_gained);
        host.dispatch_all();
        return result;
    }
    ivec4 frame() { return native().get_frame_rect(); }
    std::vector<std::string> drawn() {
        // Emptying the log before asking for a repaint leaves only the lines of this one painting
        // in it. Without that, a line from an earlier form could satisfy a search.
        drawer().log.clear();
        palette().root().update();
        host.dispatch_all();
        return drawer().log;
    }
    // Writes a new shortcuts file: first as many filler lines as slot says, then the line for the
    // effect with the given key. fill_slot(0, 11) writes the single line "L = Glow". Call it
    // before set_effects, which is when the lists are read from their files.
    void fill_slot(std::size_t slot, int key) {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        std::string text;
        for (std::size_t i = 0; i < slot; ++i) text += "x = nothing installed\n";
        text += "L = " + qx_palette::named(catalogue, key).name + "\n";
        write_text(dir.at("local/Keldane/effects_shortcuts.txt"), text);
    }

    // The order of the members matters. They are built from top to bottom and destroyed in
    // reverse, so the scratch folder outlives all that uses it, and the platform exists before the
    // parent window is made.
    scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    quorix::EffectsSettings settings;
    std::vector<quorix::EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::unique_ptr<EffectsPopupWindow> palette_;
    std::vector<std::string> states;
    // Needs dir, so it comes after it; being a member, it is already in place when the constructor
    // body and any later palette() run.
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(PaletteWindow, IsBuiltHiddenWithItsToolbarAndTooltips) {
    EffectsPopupWindow& p = palette();
    EXPECT_FALSE(p.is_shown());
    EXPECT_EQ(native().title(), "Effects Popup");
    EXPECT_EQ(native().flags(), 0x47);
    EXPECT_EQ(native().parent(), &static_cast<ui::headless::headless_window&>(parent.native()));
    EXPECT_EQ(frame(), (ivec4{0, 0, 397, 68}));
    // The construction's own places: the gallery button 3 units right of where shows put it.
    EXPECT_EQ(p.screenshot_button.rect(), (ivec4{188, 8, 28, 28}));
    EXPECT_EQ(p.gallery_button.rect(), (ivec4{234, 8, 28, 28}));
    EXPECT_EQ(p.export_button.rect(), (ivec4{274, 8, 28, 28}));
    EXPECT_EQ(p.settings_button.rect(), (ivec4{317, 8, 28, 28}));
    EXPECT_EQ(p.logo_button.rect(), (ivec4{360, 8, 28, 28}));
    EXPECT_EQ(p.news_badge.rect(), (ivec4{378, 1, 18, 18}));
    EXPECT_FALSE(p.news_badge.is_visible(false));
    EXPECT_EQ(p.search_box.rect(), (ivec4{51, 8, 116, 30}));
    EXPECT_EQ(p.list_view.rect(), (ivec4{1, 45, 377, 22}));
    EXPECT_EQ(p.scroll_bar.rect(), (ivec4{379, 46, 16, 20}));
    // The bar reaches down to 44 + 36 = 80, past the 68 units of the window as built. 80 is also
    // the header height once the bar is shown.
    EXPECT_EQ(p.shortcuts_bar.rect(), (ivec4{0, 44, 397, 36}));
    EXPECT_FALSE(p.tab_navigation());
    // The news poll runs from the start.
    EXPECT_EQ(native().timer_count(), 1u);
    EXPECT_EQ(p.screenshot_button.theme().get_style<kdsdk::vec4>("button_color_hover"), (kdsdk::vec4{0, 0, 0, 0}));
    EXPECT_EQ(p.search_box.theme().get_style<std::string>("input_font_name"), "Arial");
    EXPECT_EQ(p.search_box.theme().get_style<float>("input_font_size"), 20.0f);
    ASSERT_NE(p.color_scheme(), nullptr);
}

TEST_F(PaletteWindow, FirstRunWritesTheUserSettingsFileOnlyWhenItIsMissing) {
    const auto file = dir.at("local/Keldane/effects_settings");
    // Differs from the default of 0, so reading 3 back proves that the file was written from these
    // settings.
    settings.shortcut = 3;
    palette();
    ASSERT_TRUE(std::filesystem::exists(file));
    quorix::EffectsSettings back;
    quorix::read_settings_file(qx_test::kd(file), back, false);
    EXPECT_EQ(back.shortcut, 3);
    // No list files on the first run.
    EXPECT_FALSE(std::filesystem::exists(dir.at("local/Keldane/effects_search.txt")));

    palette_.reset();
    // A second palette is built over the existing file. Had it saved again, the file would now
    // hold 1.
    settings.shortcut = 1;
    palette();
    quorix::read_settings_file(qx_test::kd(file), back, false);
    EXPECT_EQ(back.shortcut, 3) << "an existing file is left alone";
}

TEST_F(PaletteWindow, CompactFormWithoutALayer) {
    host.set_cursor_position({800, 600});
    EXPECT_EQ(open("", ""), -1);
    EffectsPopupWindow& p = palette();
    ASSERT_TRUE(p.is_shown());
    EXPECT_EQ(p.size(), EffectsPopupWindow::compact_size);
    // The window is centred on the cursor horizontally and its bottom edge sits at the cursor: 800
    // - 218 / 2 = 691 and 600 - 68 = 532.
    EXPECT_EQ(frame(), (ivec4{800 - 109, 600 - 68, 218, 68}));
    for (ui::widget* w : {static_cast<ui::widget*>(&p.search_box), static_cast<ui::widget*>(&p.list_view),
                          static_cast<ui::widget*>(&p.scroll_bar), static_cast<ui::widget*>(&p.shortcuts_bar)})
        EXPECT_FALSE(w->is_visible(false)) << w->name();
    // The five buttons are spaced evenly, 43 apart, starting at 9. The last one ends at 181 + 28 =
    // 209, which leaves the same margin of 9 on the right of the 218 wide window.
    EXPECT_EQ(p.screenshot_button.rect().x, 9);
    EXPECT_EQ(p.gallery_button.rect().x, 52);
    EXPECT_EQ(p.export_button.rect().x, 95);
    EXPECT_EQ(p.settings_button.rect().x, 138);
    EXPECT_EQ(p.logo_button.rect().x, 181);
    // Neither a layer nor a composition: nothing to capture or export.
    EXPECT_FALSE(p.screenshot_button.is_enabled());
    EXPECT_FALSE(p.export_button.is_enabled());
    const auto log = drawn();
    EXPECT_NE(std::find(log.begin(), log.end(), "text 15 41 188 27 No layer is selected."), log.end());
    // rfind with position 0 can only match at the start of the line, so this counts the images
    // drawn at 12, 10 and expects none in the compact form.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("image 12 10", 0) == 0; }), 0);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), "palette shown, compact form, 218 x 68 at (691, 532)");

    // An active composition alone still allows capture and export.
    p.show(false);
    open("", "Comp 1");
    EXPECT_TRUE(p.screenshot_button.is_enabled());
    EXPECT_TRUE(p.export_button.is_enabled());
}

TEST_F(PaletteWindow, FullFormEmptiesTheSearchAndFocusesTheBoxLater) {
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    host.set_cursor_position({1000, 500});
    open();
    // Leaves text behind from the first showing, so that the empty box after the second open() is
    // a real result and not just the initial state.
    p.search_box.inside.set_text("glow");
    p.scroll_bar.set_value(0, true);
    p.show(false);
    host.dispatch_all();

    open();
    EXPECT_EQ(p.size(), EffectsPopupWindow::full_size);
    EXPECT_EQ(p.search_box.get_text(), "");
    EXPECT_EQ(p.scroll_bar.value(), 0);
    EXPECT_TRUE(p.search_box.is_visible(true));
    EXPECT_EQ(p.screenshot_button.rect().x, 188);
    EXPECT_EQ(p.gallery_button.rect().x, 231);
    // An empty list: the toolbar band alone, its bottom at the cursor.
    EXPECT_EQ(frame(), (ivec4{1000 - 198, 500 - 45, 397, 45}));
    EXPECT_EQ(p.focused_widget(), &p.root());
    // The focus moves on a timer. Stepping to 249 and then by 1 pins the delay to exactly 250,
    // while until then the root holds the focus.
    host.advance_time(249);
    EXPECT_EQ(p.focused_widget(), &p.root());
    host.advance_time(1);
    EXPECT_EQ(p.focused_widget(), &p.search_box.inside);
    EXPECT_EQ(states.back(), "palette shown, full form, 397 x 45 at (802, 455), search \"\", focus in the search box");
}

TEST_F(PaletteWindow, ShortcutsBarShowsWithAFilledSlotAndALayer) {
    // The file has to be there before set_effects, which fills the slots from it.
    fill_slot(0, 11);
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    host.set_cursor_position({500, 500});
    open();
    EXPECT_TRUE(p.shortcuts_bar.is_visible(false));
    // The 44 units of toolbar plus the 36 of the bar. With no search results the frame is exactly
    // this header.
    EXPECT_EQ(p.header_rect().h, 80);
    EXPECT_EQ(frame().h, 80);
    // Without a layer the bar stays hidden whatever the slots hold.
    p.show(false);
    open("", "");
    EXPECT_FALSE(p.shortcuts_bar.is_visible(false));
    EXPECT_EQ(frame().h, 68);
}

// A cursor position and the top left corner expected for the 218 x 68 compact window. Away from
// the edges that corner is the cursor minus (109, 68).
struct placement_case {
    const char* name;
    kdsdk::_vec2<int> cursor;
    kdsdk::_vec2<int> top_left;
};

// Named by the case in test names.
void PrintTo(const placement_case& c, std::ostream* os) { *os << c.name; }

// Combines the palette fixture with a parameter, so each case runs on its own newly built platform
// and palette.
class PalettePlacement : public PaletteWindow, public ::testing::WithParamInterface<placement_case> {};

// Two monitors side by side, the second 1280 x 1024 to the right of the first.
TEST_P(PalettePlacement, StaysWhollyOnTheNearestMonitor) {
    // Rectangles are x, y, width and height: the second monitor covers x from 1920 to 3200 and y
    // from 0 to 1024. They are set before open(), which does the placing.
    host.monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const placement_case& c = GetParam();
    host.set_cursor_position(c.cursor);
    open("", "");
    EXPECT_EQ(frame(), (ivec4{c.top_left.x, c.top_left.y, 218, 68}));
}

// The corner is worked out from the cursor and then pushed back inside the monitor. "Left" gives
// 20 - 109 = -89, raised to 0. "RightOfFirst" gives 1915 - 109 = 1806, lowered to 1920 - 218 =
// 1702 and not allowed to spill onto the second monitor. "Bottom" needs no correction, since 1079
// - 68 = 1011 still fits. "BelowSecond" gives 1070 - 68 = 1002, lowered to 1024 - 68 = 956.
INSTANTIATE_TEST_SUITE_P(Edges, PalettePlacement,
                         ::testing::Values(placement_case{"Middle", {960, 540}, {851, 472}},
                                           placement_case{"Left", {20, 540}, {0, 472}},
                                           placement_case{"Top", {960, 10}, {851, 0}},
                                           placement_case{"TopLeft", {3, 3}, {0, 0}},
                                           // The first monitor's bottom edge: the full rectangle, taskbar included.
                                           placement_case{"Bottom", {960, 1079}, {851, 1011}},
                                           placement_case{"RightOfFirst", {1915, 540}, {1702, 472}},
                                           placement_case{"SecondMonitorRight", {3195, 300}, {2982, 232}},
                                           placement_case{"SecondMonitorBottom", {2500, 1023}, {2391, 955}},
                                           // Below the second monitor's bottom, beside the taller first one.
                                           placement_case{"BelowSecond", {2500, 1070}, {2391, 956}}),
                         [](const ::testing::TestParamInfo<placement_case>& info) { return info.param.name; });

// 144 DPI is a scale of 1.5, which turns odd logical sizes into half pixels and so brings the
// rounding into play.
class PaletteAt144 : public PaletteWindow {
protected:
    PaletteAt144() : PaletteWindow(144) {}
};

TEST_F(PaletteAt144, FullWidthIsTheRoundedPixelWidth) {
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    host.set_cursor_position({1500, 900});
    open();
    // 397 * 144 / 96 = 595.5, rounded half away from zero; the headless window has no frame.
    // 45 * 1.5 = 67.5 rounds the same way. The cursor in logical units is (1000, 600): the
    // window goes to (802, 555), which is (1203, 832.5) in pixels.
    EXPECT_EQ(frame(), (ivec4{1203, 833, 596, 68}));
    p.show(false);
    open("", "");
    // 218 * 1.5 = 327 and 68 * 1.5 = 102 are whole, but the left edge is not: 891 * 1.5 = 1336.5
    // becomes 1337.
    EXPECT_EQ(frame(), (ivec4{1337, 798, 327, 102}));  // (891, 532) logical
}

TEST_F(PaletteWindow, EscapeEmptiesTheSearchAndKeepsThePaletteOpen) {
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    host.set_cursor_position({900, 500});
    open();
    // Lets the focus delay run out. Characters posted earlier would find the root focused, not the
    // search box.
    host.advance_time(250);
    ASSERT_EQ(p.focused_widget(), &p.search_box.inside);
    for (char c : std::string("blur")) host.post_char(p, static_cast<char16_t>(c));
    host.dispatch_all();
    ASSERT_EQ(p.search_box.get_text(), "blur");

    // The key, then the character it makes, as the system sends them.
    host.post_key(p, vk_escape);
    host.post_char(p, 27);
    host.dispatch_all();
    EXPECT_TRUE(p.is_shown());
    EXPECT_EQ(p.search_box.get_text(), "");
    EXPECT_EQ(p.focused_widget(), &p.root());

    // An escape character that reaches the box as text cancels: the palette hides.
    p.set_focus(&p.search_box.inside, ui::focus_program);
    host.post_char(p, 27);
    host.dispatch_all();
    EXPECT_FALSE(p.is_shown());
    EXPECT_EQ(states.back(), "palette hidden");
}

TEST_F(PaletteWindow, FocusLossHides) {
    EffectsPopupWindow& p = palette();
    open();
    ASSERT_TRUE(p.is_shown());
    // Events are only queued here; the palette reacts once dispatch_all runs.
    host.post_event(p, ui::event_type::focus_lost);
    host.dispatch_all();
    EXPECT_FALSE(p.is_shown());
    // Shown again by the next request.
    open();
    EXPECT_TRUE(p.is_shown());
}

TEST_F(PaletteWindow, ShowRequestWhilePreferencesAreOpenIsRefused) {
    EffectsPopupWindow& p = palette();
    p.set_prefs_open(true);
    // The refused and the granted request both return -1, so only is_shown() tells them apart.
    EXPECT_EQ(open(), -1);
    EXPECT_FALSE(p.is_shown());
    p.set_prefs_open(false);
    EXPECT_EQ(open(), -1);
    EXPECT_TRUE(p.is_shown());
}

TEST_F(PaletteWindow, PaintsToolbarBorderAndSearchIconInTheSchemeColours) {
    EffectsPopupWindow& p = palette();
    open();
    const quorix::EffectsColorScheme& s = *p.color_scheme();
    // Builds the colour part of a log line. The comparisons below are on whole lines of text, so
    // the leading space and the %g format must match what the headless drawer writes.
    auto rgba = [](const kdsdk::vec4& c) {
        char buf[80];
        std::snprintf(buf, sizeof buf, " %g %g %g %g", c.r, c.g, c.b, c.a);
        return std::string(buf);
    };
    const auto log = drawn();
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    // The toolbar fills 44 units and a line of 1 unit follows at y 44, together the height of 45
    // for an empty list.
    EXPECT_TRUE(has("rect 0 0 397 44" + rgba(s.window_back_color)));
    EXPECT_TRUE(has("rect 352 0 44 44" + rgba(s.logo_back_color)));
    EXPECT_TRUE(has("rect 0 44 397 1" + rgba(s.list_area_color)));
    // The border runs half a unit inside the 397 x 45 window, from 0.5 to 396.5 and 44.5, so a
    // line one unit wide would stay within it.
    EXPECT_TRUE(has("frame 0.5 0.5 396.5 44.5" + rgba(s.window_border_color)));
    EXPECT_FALSE(has("text 15 18 367 27 No layer is selected."));
}

TEST_F(PaletteWindow, CatalogueReplacedRebuildsTheListsFromTheirFiles) {
    // A leading "-" puts a name on the blacklist and a plain name is a favourite. Names are given
    // here in lower case and still find their effects.
    write_text(dir.at("local/Keldane/effects_search.txt"), "glow\n-noise\n");
    fill_slot(1, 12);
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    ASSERT_EQ(p.favourites().size(), 1u);
    // Compared by address: list entries point into the palette's own copy of the catalogue, not
    // into the test's.
    EXPECT_EQ(p.favourites()[0].effect, &p.effects()[0]);
    ASSERT_EQ(p.blacklist().size(), 1u);
    ASSERT_EQ(p.shortcuts().size(), quorix::shortcut_slot_count);
    EXPECT_EQ(p.shortcuts()[0].effect->key, 12);

    // A new catalogue: every list points into the new copy.
    auto smaller = catalogue;
    smaller.erase(smaller.begin());
    // Entries hold plain pointers, so any left from before this call would refer to the old copy.
    // That is why the lists are rebuilt together with the catalogue.
    p.set_effects(smaller);
    ASSERT_EQ(p.favourites().size(), 1u);
    EXPECT_EQ(p.favourites()[0].effect, &p.effects()[2]);
    EXPECT_EQ(p.favourites()[0].effect->key, 11);

    p.save_user_effect_lists();
    // Saving writes the blacklist before the favourites, whatever the order in the file that was
    // read, and uses the effects' display names.
    EXPECT_EQ(read_text(dir.at("local/Keldane/effects_search.txt")), "-Noise\nGlow\n");
}

}  // namespace
