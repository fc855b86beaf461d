// The row menu through the palette's own window (headless platform, scripted menu answers): the
// edits reach the lists and the user's files, favourites and blacklist rerun the search from
// the row's own handler (the row is retired, and freed only once its handler has returned:
// the sanitizers of the posix flavour watch this), and shortcuts fill and replace slots.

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
#include "plugin/palette/row_menu.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace {

namespace ui = kdsdk::ui;
using kdsdk::_vec2;
using quorix::EffectsPopupWindow;
using quorix::EffectListEntry;

constexpr int right_button = 2;
// The first row's middle in the client area: the list starts at 45 under the "Effects" header.
constexpr _vec2<int> first_row{100, 45 + 20 + 15};
constexpr _vec2<int> second_row{100, 45 + 20 + 30 + 15};

class PaletteRowMenu : public ::testing::Test {
protected:
    PaletteRowMenu() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        host.set_cursor_position({600, 600});
    }
    ~PaletteRowMenu() override {
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    EffectsPopupWindow& palette(const std::string& shortcuts = "", const std::string& search = "") {
        write_text("effects_shortcuts.txt", shortcuts);
        write_text("effects_search.txt", search);
        if (!palette_) {
            palette_ = std::make_unique<EffectsPopupWindow>(parent, &settings);
            palette_->set_state_observer([this](const quorix::palette_state& s) { states.push_back(s.describe()); });
        }
        palette_->set_effects(catalogue);
        return *palette_;
    }
    void open() {
        palette_->run_command("Demo", "Comp 1", "Solid 1", quorix::palette_show);
        host.post_event(*palette_, ui::event_type::focus_gained);
        host.dispatch_all();
        host.advance_time(250);
    }
    void type(const std::string& text) {
        for (char c : text) host.post_char(*palette_, static_cast<char16_t>(c));
        host.dispatch_all();
    }
    // A right click on a row, the menu answering with the id.
    void menu_on(_vec2<int> at, int answer) {
        host.menu_answers.push_back(answer);
        host.post_mouse_move(*palette_, at);
        host.post_mouse_down(*palette_, at, right_button);
        host.post_mouse_up(*palette_, at, right_button);
        host.dispatch_all();
    }
    std::string rows_told() const {
        // What follows the focus, wherever the click has left it.
        const std::string& s = states.back();
        const std::size_t focus = s.find("focus ");
        const std::size_t at = focus == std::string::npos ? focus : s.find(',', focus);
        return at == std::string::npos ? s : s.substr(at);
    }
    std::string file(const std::string& name) {
        const qx_test::bytes b = qx_test::read_bytes(dir.at("local/Keldane/" + name));
        return std::string(b.begin(), b.end());
    }
    void write_text(const std::string& name, const std::string& text) {
        qx_test::write_bytes(dir.at("local/Keldane/" + name), qx_test::text_bytes(text));
    }
    std::vector<EffectListEntry>& slots() {
        // The preferences can leave gaps between the slots; no list file can.
        return const_cast<std::vector<EffectListEntry>&>(palette_->shortcuts());
    }
    const quorix::EffectEntry* entry(int key) {
        for (const auto& e : palette_->effects()) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }

    qx_test::scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    quorix::EffectsSettings settings;
    std::vector<quorix::EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::unique_ptr<EffectsPopupWindow> palette_;
    std::vector<std::string> states;
    ui::event_object listener;
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(PaletteRowMenu, AddToFavoritesFromTheRowRerunsTheSearchAndWritesTheFile) {
    EffectsPopupWindow& p = palette();
    open();
    type("bl");
    ASSERT_EQ(rows_told(), ", 2 rows: Effects: [Gaussian Blur], Fast Box Blur");
    quorix::EffectSlot* row = p.list_content.row(1);
    ASSERT_NE(row, nullptr);
    // Runs after the menu's handler on the same release: the row it was fired on has left
    // the list, and is still there to be looked at until the firing ends.
    bool looked = false, retired = false;
    ui::event_manager::instance()->add_event(row, &listener, ui::event_type::mouse_up, [&](const ui::event_info&) {
        looked = true;
        retired = row->parent() == nullptr && !row->is_visible(false) && row->effect == nullptr;
    });
    menu_on(second_row, quorix::row_menu_favourite);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(retired);
    EXPECT_EQ(host.menus_shown, 1);
    ASSERT_EQ(p.favourites().size(), 1u);
    EXPECT_EQ(p.favourites()[0].effect, entry(13));
    EXPECT_EQ(p.favourites()[0].key, "fast box blur");
    EXPECT_EQ(file("effects_search.txt"), "Fast Box Blur\n");
    // The search ran again from the row's handler: the favourite leads, the old row has left.
    EXPECT_EQ(rows_told(), ", 2 rows: Effects: [Fast Box Blur], Gaussian Blur");
    EXPECT_NE(p.list_content.row(1), row);
    EXPECT_TRUE(p.is_shown());
    // Its row is now a favourite's: the menu offers no second "Add to Favorites".
    menu_on(first_row, quorix::row_menu_favourite);
    EXPECT_EQ(p.favourites().size(), 1u);
}

TEST_F(PaletteRowMenu, BlacklistFromTheRowTakesTheEntryOutOfTheResults) {
    EffectsPopupWindow& p = palette("", "fast box blur\n");
    open();
    type("bl");
    ASSERT_EQ(rows_told(), ", 2 rows: Effects: [Fast Box Blur], Gaussian Blur");
    menu_on(first_row, quorix::row_menu_blacklist);
    ASSERT_EQ(p.blacklist().size(), 1u);
    EXPECT_EQ(p.blacklist()[0].key, "fast box blur");
    EXPECT_EQ(rows_told(), ", 1 row: Effects: [Gaussian Blur]");
    // Blacklisted lines come first; the favourite stays in its file, never listed.
    EXPECT_EQ(file("effects_search.txt"), "-Fast Box Blur\nFast Box Blur\n");
}

TEST_F(PaletteRowMenu, CreateShortcutFillsTheFirstEmptySlotAndReplaceListsTheSlotsBeforeIt) {
    EffectsPopupWindow& p = palette(
        "S1 = Gaussian Blur\nS2 = Glow\nS3 = Drop Shadow\nS4 = Fast Box Blur\n"
        "S5 = Curves\nS6 = Tint\nS7 = Fill\nS8 = Stroke\nS9 = Echo\n");
    slots()[2] = {};  // slots 1 and 2 filled, 3 empty, 4 to 9 filled
    EXPECT_EQ(p.shortcut_labels(), (std::vector<std::string>{"S1", "S2"}));
    open();
    type("noise");
    // Slot 3 lies behind the labels the rows know: replacing it is not offered.
    menu_on(first_row, quorix::row_menu_replace_base + 3);
    EXPECT_TRUE(p.is_shown());
    EXPECT_EQ(slots()[2].effect, nullptr);
    menu_on(first_row, quorix::row_menu_create_shortcut);
    EXPECT_EQ(slots()[2].effect, entry(19));
    EXPECT_EQ(slots()[2].key, "Noi");
    EXPECT_FALSE(p.is_shown());
    EXPECT_EQ(file("effects_shortcuts.txt"),
              "S1 = Gaussian Blur\nS2 = Glow\nNoi = Noise\nS4 = Fast Box Blur\n"
              "S5 = Curves\nS6 = Tint\nS7 = Fill\nS8 = Stroke\nS9 = Echo\n");
}

TEST_F(PaletteRowMenu, ReplaceShortcutReplacesTheNumberedSlot) {
    EffectsPopupWindow& p = palette("S1 = Gaussian Blur\nS2 = Glow\n");
    open();
    type("two");
    ASSERT_EQ(rows_told(), ", 1 row: Effects: [Two\nLines]");
    menu_on(first_row, quorix::row_menu_replace_base + 2);
    EXPECT_EQ(slots()[1].effect, entry(34));
    EXPECT_EQ(slots()[1].key, "Two");
    EXPECT_FALSE(p.is_shown());
    EXPECT_EQ(file("effects_shortcuts.txt").substr(0, 19), "S1 = Gaussian Blur\n");
}

TEST_F(PaletteRowMenu, OnlyTheRightButtonOpensTheMenuAtTheMouse) {
    EffectsPopupWindow& p = palette();
    open();
    type("bl");
    for (int button : {0, 1}) {
        host.menu_answers.push_back(quorix::row_menu_favourite);
        host.post_mouse_move(p, second_row);
        host.post_mouse_up(p, second_row, button);
        host.dispatch_all();
        host.menu_answers.clear();
    }
    EXPECT_EQ(host.menus_shown, 0);
    // Dismissed: nothing changes, and the row under the mouse is lit again.
    menu_on(second_row, -1);
    EXPECT_EQ(host.menus_shown, 1);
    const kdsdk::ivec4 client = p.native().get_client_rect();
    EXPECT_EQ(host.last_menu_position, (_vec2<int>{client.x + second_row.x, client.y + second_row.y}));
    EXPECT_TRUE(p.favourites().empty());
    ASSERT_NE(p.list_content.row(1), nullptr);
    EXPECT_TRUE(p.list_content.row(1)->highlighted);
    EXPECT_FALSE(p.list_content.row(1)->menu_open);
}

}  // namespace
