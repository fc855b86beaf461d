// The shortcuts bar on the headless platform: one button per filled slot packed from the left,
// presses that choose a slot (with the favourites' overrides), and what the bar and its buttons
// paint.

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
#include "kdsdk/ui/tooltip.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::ivec4;
using kdsdk::vec4;
using quorix::EffectEntry;
using quorix::EffectsPopupWindow;

// Gives a colour in the form the drawer's log lines end with, so an expected line can be built by
// appending it. %g drops trailing zeros, so a component of 1 reads "1". Four such numbers with
// their spaces fit well within the 80 bytes.
std::string colour(const vec4& c) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", c.r, c.g, c.b, c.a);
    return buf;
}

// The fixture is itself an event object so that it can listen to the palette it tests. A test
// calls palette() to write the list files and load them, then open() to show the window, then
// posts mouse events or reads paint calls; chosen effects collect in sent.
class ShortcutsBar : public ::testing::Test, public ui::event_object {
protected:
    // The folder is made here because palette() writes its list files into it.
    ShortcutsBar() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        // Answers false whatever key is asked about, so a key held down on the machine running the
        // tests cannot change a result.
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        host.set_cursor_position({600, 600});
    }
    // The palette goes first, by hand: data_folders is declared after palette_ and so would
    // otherwise be destroyed before it. The key source is put back once no palette is left to ask
    // it.
    ~ShortcutsBar() override {
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    // The palette over the sample catalogue with these list files.
    EffectsPopupWindow& palette(const std::string& shortcuts, const std::string& search = "") {
        // Both files are written before set_effects() below, which is where a palette that already
        // exists takes up the new lists.
        qx_test::write_bytes(dir.at("local/Keldane/effects_shortcuts.txt"), qx_test::text_bytes(shortcuts));
        qx_test::write_bytes(dir.at("local/Keldane/effects_search.txt"), qx_test::text_bytes(search));
        // The window and its listener are made once per test. Later calls reuse them, so one press
        // adds one item to sent however often palette() has run.
        if (!palette_) {
            palette_ = std::make_unique<EffectsPopupWindow>(parent, &settings);
            ui::event_manager::instance()->add_event(
                palette_.get(), this, ui::event_type::clicked, [this](const ui::event_info& e) {
                    // The event carries the chosen effect's address as an integer; it is turned
                    // back into a pointer to compare with entry().
                    sent.push_back(reinterpret_cast<const EffectEntry*>(static_cast<std::uintptr_t>(e.parameter)));
                });
        }
        palette_->set_effects(catalogue);
        return *palette_;
    }
    // Runs the show command for the given layer and delivers the queued events. Focus is posted
    // only if the command really showed the window. An empty layer name gives a palette whose bar
    // is hidden.
    void open(const std::string& layer = "Solid 1") {
        palette_->run_command("Demo", "Comp 1", layer, quorix::palette_show);
        if (palette_->is_shown()) host.post_event(*palette_, ui::event_type::focus_gained);
        host.dispatch_all();
    }
    const quorix::EffectsShortcutsBar& bar() { return palette_->shortcuts_bar; }
    // The bar's place in the window's client area.
    kdsdk::_vec2<int> on_button(std::size_t i) {
        // A button's rect is relative to the bar, so the bar's origin is added to reach client
        // coordinates. The second button, {45, 1, 43, 34}, has its centre at 66, 18 within the
        // bar. The button must exist, so call this after open().
        const ivec4 r = bar().buttons()[i]->rect();
        return {bar().rect().x + r.x + r.w / 2, bar().rect().y + r.y + r.h / 2};
    }
    ui::headless::headless_drawer& drawer() {
        return static_cast<ui::headless::headless_drawer&>(palette_->drawer()->native());
    }
    // The calls the named widget made in a full repaint, its children's left out.
    std::vector<std::string> painted(const std::string& name, int nth = 0) {
        // Cleared first so that the log holds this one repaint and nothing from earlier ones.
        drawer().log.clear();
        palette_->root().update(true);
        std::vector<std::string> out;
        // depth counts the child widgets open inside the wanted one, and seen counts matches from
        // 0, so nth = 1 is the second widget of that name. For the bar, a button's "start" raises
        // depth to 1 and its text is skipped; its "end" brings depth back to 0, and lines the bar
        // draws afterwards are still kept.
        int depth = 0, seen = -1;
        bool inside = false;
        for (const std::string& line : drawer().log) {
            if (line.rfind("start ", 0) == 0) {
                if (inside)
                    ++depth;
                else if (line.rfind("start " + name + " ", 0) == 0 && ++seen == nth)
                    inside = true;
                continue;
            }
            if (line.rfind("end ", 0) == 0) {
                // An "end" at depth 0 closes the wanted widget itself. If no nth match turns up,
                // the loop runs out and the result is empty.
                if (inside && depth == 0) return out;
                if (inside) --depth;
                continue;
            }
            if (inside && depth == 0) out.push_back(line);
        }
        return out;
    }
    // Points into the palette's own list, so equal pointers mean the same catalogue entry. Tests
    // call it after palette(), which sets that list.
    const EffectEntry* entry(int key) { return &palette_->effects()[index_of(key)]; }
    std::size_t index_of(int key) {
        for (std::size_t i = 0; i < palette_->effects().size(); ++i) {
            if (palette_->effects()[i].key == key) return i;
        }
        // An unknown key gives 0, the same as the first effect, so pass keys the sample catalogue
        // has.
        return 0;
    }

    qx_test::scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    quorix::EffectsSettings settings;
    std::vector<EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::unique_ptr<EffectsPopupWindow> palette_;
    std::vector<const EffectEntry*> sent;
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(ShortcutsBar, OneButtonPerFilledSlotPackedFromTheLeftWithItsOwnNumber) {
    EffectsPopupWindow& p = palette("");
    // Slots 1, 2 and 4 filled; 3 left empty in memory, as an edit leaves it.
    std::vector<quorix::EffectListEntry> slots(quorix::shortcut_slot_count);
    // Entries left as constructed count as empty slots and get no button.
    slots[0] = {"Gau", entry(10)};
    slots[1] = {"glo", entry(11)};
    slots[3] = {"Dro", entry(12)};
    p.shortcuts_bar.rebuild(slots, p.color_scheme());
    ASSERT_EQ(bar().buttons().size(), 3u);
    // Place follows the button's index and number follows the slot: x is 1 + 44 * i, so slot 4,
    // third in the row, sits at 89 yet shows 4.
    const int xs[] = {1, 45, 89};
    const std::uint64_t numbers[] = {1, 2, 4};
    const char* labels[] = {"Gau", "glo", "Dro"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& b = *bar().buttons()[i];
        EXPECT_EQ(b.rect(), (ivec4{xs[i], 1, 43, 34}));
        EXPECT_EQ(b.number, numbers[i]);
        EXPECT_EQ(b.text(), labels[i]) << "labels keep their case";
        EXPECT_EQ(b.parent(), &bar());
        EXPECT_TRUE(b.is_visible());
    }
    const quorix::EffectsColorScheme& s = *p.color_scheme();
    const ui::theme& t = bar().buttons()[2]->theme();
    EXPECT_EQ(t.get_style<vec4>("button_font_color"), s.shortcut_label_color);
    EXPECT_EQ(t.get_style<vec4>("button_font_color_hover"), s.shortcut_label_hover_color);
    EXPECT_EQ(t.get_style<vec4>("button_font_color_pressed"), s.shortcut_label_hover_color);
    EXPECT_EQ(t.get_style<vec4>("button_font_color_numbers"), s.shortcut_number_color);
    EXPECT_EQ(t.get_style<vec4>("button_back_color_hover"), s.shortcut_hover_back_color);
    // A rebuild replaces every button; no slots at all leave none.
    p.shortcuts_bar.rebuild({}, p.color_scheme());
    EXPECT_TRUE(bar().buttons().empty());
    EXPECT_TRUE(bar().children().empty());
}

TEST_F(ShortcutsBar, EveryShowRebuildsTheButtonsFromTheSlots) {
    EffectsPopupWindow& p = palette("Gau = Gaussian Blur\nDro = Drop Shadow\n");
    open();
    ASSERT_TRUE(bar().is_visible(false));
    ASSERT_EQ(bar().buttons().size(), 2u);
    // Hidden before the lists change, so that the next open() is a new show and rebuilds the bar.
    p.show(false);
    palette("Cur = Curves\n");
    open();
    ASSERT_EQ(bar().buttons().size(), 1u);
    EXPECT_EQ(bar().buttons()[0]->text(), "Cur");
    // Hidden without a layer, the bar keeps the buttons of its last show.
    p.show(false);
    palette("Gau = Gaussian Blur\nDro = Drop Shadow\n");
    open("");
    EXPECT_FALSE(bar().is_visible(false));
    EXPECT_EQ(bar().buttons().size(), 1u);
}

TEST_F(ShortcutsBar, ALeftPressChoosesTheButtonsSlotAsItsDigitDoes) {
    // Slot 3's line names nothing installed and uses no slot; the in-memory slots are then
    // edited to leave slot 3 empty with slot 4 filled.
    EffectsPopupWindow& p = palette("Gau = Gaussian Blur\nGlo = Glow\n");
    // The cast reaches the palette's own slots. The edit has to come after palette(), which loads
    // them, and before open(), whose show builds the buttons from them.
    std::vector<quorix::EffectListEntry>& slots = const_cast<std::vector<quorix::EffectListEntry>&>(p.shortcuts());
    slots[3] = {"Dro", entry(12)};
    open();
    ASSERT_EQ(bar().buttons().size(), 3u);
    EXPECT_EQ(bar().buttons()[2]->number, 4u);

    // The right and middle buttons choose nothing.
    host.post_mouse_move(p, on_button(2));
    host.post_mouse_down(p, on_button(2), 2);
    host.post_mouse_up(p, on_button(2), 2);
    host.post_mouse_down(p, on_button(2), 1);
    host.post_mouse_up(p, on_button(2), 1);
    host.dispatch_all();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(p.is_shown());

    // No release is posted: the press alone sends the effect and hides the palette.
    host.post_mouse_down(p, on_button(2));
    host.dispatch_all();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], entry(12));
    EXPECT_FALSE(p.is_shown());
}

TEST_F(ShortcutsBar, AFavouritesOverrideIsSentInsteadOfTheSlotsEffect) {
    // The first favourite of Glow has no override; the second has: the second one's is sent.
    EffectsPopupWindow& p =
        palette("Glo = Glow\nGau = Gaussian Blur\n", "glow\nshine = glow # drop shadow\ngaussian blur\n");
    ASSERT_EQ(p.favourites().size(), 3u);
    // The catalogue's first "glow" is the preset; the shortcut and the favourites name it alike.
    const EffectEntry* glow = p.shortcuts()[0].effect;
    ASSERT_EQ(p.favourites()[1].effect, glow);
    open();
    host.post_mouse_move(p, on_button(0));
    host.post_mouse_down(p, on_button(0));
    host.dispatch_all();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], entry(12));

    // The first press hid the palette, so it is shown again. sent is not cleared, hence the count
    // of 2 below.
    open();
    host.post_mouse_move(p, on_button(1));
    host.post_mouse_down(p, on_button(1));
    host.dispatch_all();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], entry(10)) << "a favourite without an override sends the effect itself";
}

TEST_F(ShortcutsBar, BarPaintsItsFaceTopLineAndASeparatorAfterEachOfTheFirstEightButtons) {
    struct row {
        std::size_t filled;
        std::size_t separators;
    };
    // With fewer than nine buttons the last one has a separator too; the ninth has none, so 9
    // filled slots still give 8.
    const row rows[] = {{3, 3}, {8, 8}, {9, 8}};
    const char* names[] = {"Gaussian Blur", "Glow", "Drop Shadow", "Fast Box Blur", "Curves",
                           "Tint",          "Fill", "Stroke",      "Noise"};
    for (const row& r : rows) {
        std::string text;
        for (std::size_t i = 0; i < r.filled; ++i) text += "L" + std::to_string(i + 1) + " = " + names[i] + "\n";
        EffectsPopupWindow& p = palette(text);
        open();
        const quorix::EffectsColorScheme& s = *p.color_scheme();
        const std::vector<std::string> log = painted("shortcuts_bar");
        std::vector<std::string> want = {
            "rect 1 0 395 35 " + colour(s.shortcuts_back_color),
            "line 1.5 0.5 396.5 0.5",
        };
        for (std::size_t i = 0; i < r.separators; ++i) {
            // The column just right of button i, in the one-pixel gap before the next: 44 for the
            // first button, whose neighbour starts at 45, and 352 for the eighth.
            const int x = 1 + 44 * static_cast<int>(i) + 43;
            want.push_back("line " + std::to_string(x) + ".5 7.5 " + std::to_string(x) + ".5 29.5");
        }
        EXPECT_EQ(log, want) << r.filled << " filled";
        p.show(false);
    }
}

TEST_F(ShortcutsBar, ButtonPaintsItsLabelOverItsNumberAndLightsUpUnderTheMouse) {
    EffectsPopupWindow& p = palette("Gau = Gaussian Blur\n\u00e9t\u00e9 = Glow\n");
    open();
    // Without the mouse over it a button paints no background, just its label in the top 20 pixels
    // and its number in the 14 below, together the full height of 34.
    EXPECT_EQ(painted("shortcut_button", 1),
              (std::vector<std::string>{"text 0 0 43 20 \u00e9t\u00e9", "text 0 20 43 14 2"}));
    host.post_mouse_move(p, on_button(1));
    host.dispatch_all();
    const quorix::EffectsColorScheme& s = *p.color_scheme();
    EXPECT_EQ(painted("shortcut_button", 1),
              (std::vector<std::string>{"rect 0 0 43 34 " + colour(s.shortcut_hover_back_color),
                                        "text 0 0 43 20 \u00e9t\u00e9", "text 0 20 43 14 2"}));
    EXPECT_EQ(painted("shortcut_button", 0), (std::vector<std::string>{"text 0 0 43 20 Gau", "text 0 20 43 14 1"}));
}

TEST_F(ShortcutsBar, AButtonsTooltipIsItsEffectsFullName) {
    EffectsPopupWindow& p = palette("Lev = Levels (Individual Controls)\n");
    open();
    host.post_mouse_move(p, on_button(0));
    host.dispatch_all();
    // Moves the platform's clock on far enough for the tooltip to appear, without a real wait.
    host.advance_time(1000);
    ASSERT_NE(p.tooltip_window(), nullptr);
    EXPECT_EQ(p.tooltip_window()->text(), "Levels (Individual Controls)");
    EXPECT_EQ(p.tooltip_window()->title(), "");
    EXPECT_EQ(bar().buttons()[0]->text(), "Lev");
}

}  // namespace
