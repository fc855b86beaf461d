// The palette's search through its own window (headless platform): typing lists the rows the
// trace reports, the keys move the highlight, the window fits the list, the shortcuts bar
// gives way to results, and a new catalogue never meets rows of the old one.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
using quorix::EffectsPopupWindow;

class PaletteSearch : public ::testing::Test {
protected:
    PaletteSearch() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        host.set_cursor_position({600, 600});
    }
    ~PaletteSearch() override {
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    EffectsPopupWindow& palette() {
        if (!palette_) {
            palette_ = std::make_unique<EffectsPopupWindow>(parent, &settings);
            palette_->set_state_observer([this](const quorix::palette_state& s) { states.push_back(s.describe()); });
        }
        return *palette_;
    }
    // Shown with a layer selected, the search box focused a quarter second later.
    void open() {
        palette().run_command("Demo", "Comp 1", "Solid 1", quorix::palette_show);
        host.post_event(palette(), ui::event_type::focus_gained);
        host.dispatch_all();
        host.advance_time(250);
    }
    void type(const std::string& text) {
        for (char c : text) host.post_char(palette(), static_cast<char16_t>(c));
        host.dispatch_all();
    }
    void press(int key) {
        host.post_key(palette(), key);
        host.dispatch_all();
    }
    // The part of the last trace line that tells the rows.
    std::string rows_told() const {
        const std::string& s = states.back();
        const std::size_t at = s.find("focus in the search box");
        return at == std::string::npos ? s : s.substr(at + 23);
    }
    int height() { return palette().native().get_frame_rect().h; }
    void write_text(const std::string& name, const std::string& text) {
        qx_test::write_bytes(dir.at("local/Keldane/" + name), qx_test::text_bytes(text));
    }

    qx_test::scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    quorix::EffectsSettings settings;
    std::vector<quorix::EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::unique_ptr<EffectsPopupWindow> palette_;
    std::vector<std::string> states;
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(PaletteSearch, TypingListsTheRowsAndTheTraceTellsThemInOrder) {
    write_text("effects_search.txt", "-fill\nnoise\n");
    palette().set_effects(catalogue);
    open();
    type("gl");
    // The preset "Glow" comes first in the catalogue but presets follow the effects.
    EXPECT_EQ(rows_told(), ", 2 rows: Effects: [Glow]; Presets: Glow");
    EXPECT_EQ(height(), 45 + 20 + 30 + 20 + 30 + 1);
    type("x");
    EXPECT_EQ(rows_told(), ", no matches");
    EXPECT_EQ(height(), 45 + 20 + 1);
    // Backspace twice: "g", prefixes before containment in each section.
    type("\b\b");
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: [Gaussian Blur], Glow; Presets: Glow, Grid");
    // "i": the favourite "Noise" leads; the blacklisted "Fill" is never listed.
    type("\bi");
    EXPECT_EQ(rows_told(),
              ", 7 rows: Effects: [Noise], Gaussian Blur, Levels (Individual Controls), Tint, -Minus, "
              "Two\nLines; Presets: Grid");
}

TEST_F(PaletteSearch, DownUpAndTabMoveTheHighlightAndTheTraceFollows) {
    palette().set_effects(catalogue);
    open();
    type("g");
    press(quorix::nav_key_tab);
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: Gaussian Blur, Glow; Presets: [Glow], Grid");
    press(quorix::nav_key_down);
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: Gaussian Blur, Glow; Presets: Glow, [Grid]");
    press(quorix::nav_key_down);  // after the last: the first
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: [Gaussian Blur], Glow; Presets: Glow, Grid");
    press(quorix::nav_key_up);  // before the first: the last
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: Gaussian Blur, Glow; Presets: Glow, [Grid]");
    press(quorix::nav_key_tab);  // from a preset to the first row
    EXPECT_EQ(rows_told(), ", 4 rows: Effects: [Gaussian Blur], Glow; Presets: Glow, Grid");
    EXPECT_EQ(palette().selected_row(), palette().list_content.row(0));
}

TEST_F(PaletteSearch, AListLongerThanTheViewShowsTheBarAndScrollsTheSelectionIntoView) {
    std::vector<quorix::EffectEntry> many;
    for (int i = 0; i < 2000; ++i) many.push_back(qx_palette::effect(100 + i, "Blur " + std::to_string(i)));
    palette().set_effects(many);
    open();
    type("b");
    EffectsPopupWindow& p = palette();
    EXPECT_EQ(p.list_view.rect().h, EffectsPopupWindow::list_max_height);
    EXPECT_TRUE(p.scroll_bar.is_visible(false));
    EXPECT_EQ(p.list_view.rect().w, 397 - 20);
    EXPECT_LE(p.list_content.made_rows(), 9u);
    press(quorix::nav_key_up);
    EXPECT_EQ(p.selected_row()->index, 1999u);
    EXPECT_EQ(p.scroll_bar.value(), p.scroll_bar.range());
    EXPECT_NE(rows_told().find("; highlighted: row 2000, effect \"Blur 1999\""), std::string::npos) << rows_told();
}

TEST_F(PaletteSearch, AnEmptySearchShowsTheShortcutsBarAndTypingHidesIt) {
    write_text("effects_shortcuts.txt", "Glo = Glow\n");
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    open();
    EXPECT_TRUE(p.shortcuts_bar.is_visible(false));
    EXPECT_EQ(p.list_content.row_count(), 0u);
    EXPECT_TRUE(p.list_content.children().empty());
    type("glow");
    EXPECT_FALSE(p.shortcuts_bar.is_visible(false));
    EXPECT_EQ(p.list_content.row(0)->shortcut_labels, (std::vector<std::string>{"Glo"}));
    // The bar's band is given back while it is hidden.
    EXPECT_EQ(height(), 45 + 20 + 30 + 20 + 30 + 1);
    type("\b\b\b\b");
    EXPECT_TRUE(p.shortcuts_bar.is_visible(false));
    EXPECT_EQ(height(), 80);
}

TEST_F(PaletteSearch, RowsTakeTheSchemesColoursAndTheSwitchRestylesThem) {
    EffectsPopupWindow& p = palette();
    p.set_effects(catalogue);
    open();
    type("g");
    const quorix::EffectsColorScheme* dark = p.color_scheme();
    EXPECT_EQ(p.list_content.row(1)->text_color, dark->row_text_color);
    EXPECT_EQ(p.list_content.row(1)->theme().get_style<kdsdk::vec4>("default_back_color"), dark->row_back_color);
    EXPECT_EQ(p.scroll_bar.bar_color, dark->scroll_bar_color);
    p.apply_color_scheme(1, false);
    const quorix::EffectsColorScheme* light = p.color_scheme();
    EXPECT_EQ(p.list_content.row(1)->theme().get_style<kdsdk::vec4>("default_back_color"), light->row_back_color);
    EXPECT_EQ(p.list_content.effects_header()->theme().get_style<kdsdk::vec4>("default_back_color"),
              light->header_back_color);
    EXPECT_EQ(p.scroll_bar.bar_color, light->scroll_bar_color);
}

// The catalogue is replaced while rows of a search stand and one is selected: every row, the
// selection and the results go first, so painting, the trace and the keys afterwards never
// reach the freed entries (AddressSanitizer watches in the posix flavour).
TEST_F(PaletteSearch, ANewCatalogueClearsEveryRowBeforeTheOldOneGoes) {
    EffectsPopupWindow& p = palette();
    p.set_effects(qx_palette::sample_catalogue());
    open();
    type("g");
    press(quorix::nav_key_down);
    ASSERT_NE(p.selected_row(), nullptr);

    p.set_effects(std::vector<quorix::EffectEntry>{qx_palette::effect(500, "Grain")});
    EXPECT_EQ(p.selected_row(), nullptr);
    EXPECT_EQ(p.list_content.row_count(), 0u);
    EXPECT_TRUE(p.list_content.children().empty());
    p.root().update();
    host.dispatch_all();
    press(quorix::nav_key_down);
    EXPECT_EQ(p.state().row_count, 0u);

    // The next keystroke searches the new catalogue.
    type("r");
    EXPECT_EQ(rows_told(), ", 1 row: Effects: [Grain]");
    EXPECT_EQ(p.selected_row()->effect, &p.effects()[0]);
}

}  // namespace
