// Choosing entries and the palette's commands on the headless platform: digits and their
// shortcut slots, override substitution, the compact form's keys, F5, the export menu, the
// screenshot and the command codes.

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
using quorix::EffectEntry;
using quorix::EffectsPopupWindow;
using qx_test::scratch_folder;

constexpr int vk_shift = 0x10, vk_control = 0x11, vk_menu = 0x12, vk_lshift = 0xA0, vk_f5 = 0x74, vk_a = 0x41;

class PaletteCommands : public ::testing::Test {
protected:
    PaletteCommands() {
        std::filesystem::create_directories(dir.at("local/Keldane"));
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        ui::keyboard::set_key_source([this](int vk) { return vk == held_key; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
    }
    ~PaletteCommands() override {
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
    }

    // The palette with the sample catalogue and the given list files.
    EffectsPopupWindow& palette(const std::string& search_file = "", const std::string& shortcuts_file = "") {
        if (!palette_) {
            if (!search_file.empty())
                qx_test::write_bytes(dir.at("local/Keldane/effects_search.txt"), qx_test::text_bytes(search_file));
            if (!shortcuts_file.empty())
                qx_test::write_bytes(dir.at("local/Keldane/effects_shortcuts.txt"),
                                     qx_test::text_bytes(shortcuts_file));
            palette_ = std::make_unique<EffectsPopupWindow>(parent, &settings);
            palette_->set_effects(catalogue);
            auto& events = *ui::event_manager::instance();
            events.add_event(palette_.get(), this, ui::event_type::clicked, [this](const ui::event_info& e) {
                sent.push_back(reinterpret_cast<const EffectEntry*>(static_cast<std::uintptr_t>(e.parameter)));
            });
            events.add_event(palette_.get(), this, ui::event_type::capture_request,
                             [this](const ui::event_info& e) { captures.push_back(static_cast<int>(e.parameter)); });
            events.add_event(palette_.get(), this, ui::event_type::hidden, [this](const ui::event_info&) { ++hidden; });
        }
        return *palette_;
    }
    void open(const std::string& layer = "Solid 1", const std::string& comp = "Comp 1") {
        palette().run_command("Demo", comp, layer, quorix::palette_show);
        host.post_event(palette(), ui::event_type::focus_gained);
        host.dispatch_all();
        // The search box takes the focus a quarter second after the show.
        host.advance_time(300);
    }
    const EffectEntry* entry(int key) const {
        for (const EffectEntry& e : palette_->effects()) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }
    void type(char16_t c) {
        host.post_char(palette(), c);
        host.dispatch_all();
    }
    void key(int vk) {
        host.post_key(palette(), vk);
        host.dispatch_all();
    }

    scratch_folder dir;
    ui::headless::platform host;
    ui::window parent;
    quorix::EffectsSettings settings;
    std::vector<EffectEntry> catalogue = qx_palette::sample_catalogue();
    std::unique_ptr<EffectsPopupWindow> palette_;
    int held_key = -1;
    std::vector<const EffectEntry*> sent;
    std::vector<int> captures;
    int hidden = 0;
    qx_test::scratch_data_folders data_folders{dir};
};

TEST_F(PaletteCommands, DigitsChooseFilledShortcutSlotsFromTheListFile) {
    EffectsPopupWindow& p = palette("", "Gau = gaussian blur\nDro = drop shadow\n");
    open();
    // Slot 3 is empty: the digit is only typed.
    type(u'3');
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(p.is_shown());
    EXPECT_EQ(p.search_box.get_text(), "3");
    // Slot 2 holds an effect: typed into the search, then chosen, and the palette hides.
    type(u'2');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], entry(12));
    EXPECT_FALSE(p.is_shown());
    // A zero and other characters choose nothing.
    open();
    for (char16_t c : {u'0', u'a', u' '}) type(c);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(p.is_shown());
}

TEST_F(PaletteCommands, AnOverrideIsSentInsteadOfItsFavourite) {
    // Drop Shadow is a favourite twice: first without an override, then with Echo as its
    // override.
    EffectsPopupWindow& p = palette("drop shadow\nds = drop shadow # echo\nfill\n", "Dro = drop shadow\n");
    EXPECT_EQ(p.substitute_override(entry(12)), entry(20));
    EXPECT_EQ(p.substitute_override(entry(17)), entry(17));
    EXPECT_EQ(p.substitute_override(entry(16)), entry(16));
    // From the list (the row's choice goes through choose) and from a digit.
    open();
    p.choose(entry(12));
    open();
    type(u'1');
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], entry(20));
    EXPECT_EQ(sent[1], entry(20));
    // Nothing to choose: hidden, nothing sent.
    open();
    p.choose(nullptr);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(p.is_shown());
}

TEST_F(PaletteCommands, EnterTakesTheSelectedRowWithItsOverride) {
    // Gaussian Blur is a favourite whose choice applies Fast Box Blur.
    EffectsPopupWindow& p = palette("gaussian blur # fast box blur\n");
    open();
    for (char16_t c : std::u16string(u"drop")) type(c);
    ASSERT_NE(p.selected_row(), nullptr);
    // Enter reaches the box as its character.
    type(u'\r');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], entry(12));
    EXPECT_FALSE(p.is_shown());
    // Down moves the selection: Enter takes the row it is on, through its override.
    open();
    for (char16_t c : std::u16string(u"blur")) type(c);
    key(0x28);
    ASSERT_NE(p.selected_row(), nullptr);
    ASSERT_EQ(p.selected_row()->effect, entry(13));
    key(0x26);
    ASSERT_EQ(p.selected_row()->effect, entry(10));
    type(u'\r');
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], entry(13));
    // No rows: nothing sent, the palette hides all the same.
    open();
    for (char16_t c : std::u16string(u"zzz")) type(c);
    EXPECT_EQ(p.selected_row(), nullptr);
    type(u'\r');
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(p.is_shown());
}

TEST_F(PaletteCommands, ARowIsChosenByItsLeftOrMiddleButtonAndByEnter) {
    EffectsPopupWindow& p = palette();
    const struct {
        int button;
        bool chooses;
    } buttons[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& b : buttons) {
        open();
        for (char16_t c : std::u16string(u"curves")) type(c);
        quorix::EffectSlot* row = p.list_content.row(0);
        ASSERT_NE(row, nullptr);
        const std::size_t before = sent.size();
        // The row's middle, in the window's coordinates.
        kdsdk::_vec2<int> at{row->rect().w / 2, row->rect().h / 2};
        for (const ui::widget* w = row; w; w = w->parent()) {
            at.x += w->rect().x;
            at.y += w->rect().y;
        }
        host.post_mouse_down(p, at, b.button);
        host.dispatch_all();
        EXPECT_EQ(sent.size(), before + (b.chooses ? 1 : 0)) << b.button;
        if (b.chooses) {
            EXPECT_EQ(sent.back(), entry(15));
            EXPECT_FALSE(p.is_shown());
        } else {
            EXPECT_TRUE(p.is_shown());
        }
    }
    // Enter on a row with the keyboard focus.
    open();
    for (char16_t c : std::u16string(u"echo")) type(c);
    quorix::EffectSlot* row = p.list_content.row(0);
    ASSERT_NE(row, nullptr);
    ui::fire(row, ui::event_type::key_down, 0x0D);
    EXPECT_EQ(sent.back(), entry(20));
    EXPECT_FALSE(p.is_shown());
}

TEST_F(PaletteCommands, CompactFormHidesOnAnyKeyButTheModifiersAndOnAnyCharacter) {
    EffectsPopupWindow& p = palette("", "Gau = gaussian blur\n");
    for (int vk : {vk_shift, vk_control, vk_menu}) {
        open("", "");
        key(vk);
        EXPECT_TRUE(p.is_shown()) << vk;
    }
    key(vk_a);
    EXPECT_FALSE(p.is_shown());
    // F5 opens the gallery and leaves the palette open.
    open("", "");
    key(vk_f5);
    EXPECT_TRUE(p.is_shown());
    type(u'x');
    EXPECT_FALSE(p.is_shown());
    // A digit with a filled slot still chooses it (the compact form has no bar to show it).
    open("", "");
    type(u'1');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], entry(10));
    EXPECT_FALSE(p.is_shown());
    // With a layer, keys and characters leave it open.
    open();
    key(vk_a);
    type(u'x');
    EXPECT_TRUE(p.is_shown());
}

TEST_F(PaletteCommands, F5OpensTheGalleryAndShiftF5TakesAScreenshot) {
    EffectsPopupWindow& p = palette();
    open();
    key(vk_f5);
    EXPECT_TRUE(captures.empty());
    EXPECT_EQ(p.flash(), 0.0f);
    // Only the left Shift counts.
    held_key = 0xA1;
    key(vk_f5);
    EXPECT_TRUE(captures.empty());
    held_key = vk_lshift;
    key(vk_f5);
    ASSERT_EQ(captures, (std::vector<int>{quorix::capture_request_folder}));
    EXPECT_FLOAT_EQ(p.flash(), 1.1f);
    EXPECT_TRUE(p.is_shown());
    // The flash fades in steps of 0.1 every 100 ms, then its timer stops.
    host.advance_time(500);
    EXPECT_NEAR(p.flash(), 0.6f, 1e-4);
    host.advance_time(700);
    EXPECT_EQ(p.flash(), 0.0f);
}

TEST_F(PaletteCommands, ExportMenuUnderTheButtonRaisesTheCaptureRequests) {
    EffectsPopupWindow& p = palette();
    const struct {
        int answer;
        int request;
    } cases[] = {{quorix::export_item_clipboard, 0}, {quorix::export_item_png, 2}, {quorix::export_item_jpg, 1}};
    host.set_cursor_position({700, 500});
    for (const auto& c : cases) {
        open();
        const int shown_before = hidden;
        host.menu_answers = {c.answer};
        host.post_mouse_down(p, {p.export_button.rect().x + 5, 12});
        host.dispatch_all();
        ASSERT_EQ(captures.size(), 1u) << c.answer;
        EXPECT_EQ(captures[0], c.request);
        captures.clear();
        // The export button's lower left corner, 28 units below its top, on the screen.
        const kdsdk::ivec4 client = p.native().get_client_rect();
        EXPECT_EQ(host.last_menu_position, (kdsdk::_vec2<int>{client.x + 274, client.y + 8 + 28}));
        EXPECT_FALSE(p.is_shown());
        EXPECT_EQ(hidden, shown_before + 1);
    }
    // Dismissed: nothing changes.
    open();
    host.post_mouse_down(p, {p.export_button.rect().x + 5, 12});
    host.dispatch_all();
    EXPECT_TRUE(captures.empty());
    EXPECT_TRUE(p.is_shown());
    EXPECT_EQ(host.menus_shown, 4);
}

TEST_F(PaletteCommands, ExportFromThePanelOpensAtTheMouseOnlyWithSomethingToCapture) {
    EffectsPopupWindow& p = palette();
    host.set_cursor_position({640, 360});
    // Neither a layer nor a composition: no menu.
    EXPECT_EQ(p.run_command("Demo", "", "", quorix::palette_export_menu), -1);
    EXPECT_EQ(host.menus_shown, 0);
    host.menu_answers = {quorix::export_item_jpg};
    EXPECT_EQ(p.run_command("Demo", "Comp 1", "", quorix::palette_export_menu), -1);
    EXPECT_EQ(host.menus_shown, 1);
    EXPECT_EQ(host.last_menu_position, (kdsdk::_vec2<int>{640, 360}));
    EXPECT_EQ(captures, (std::vector<int>{quorix::capture_request_jpg}));
    EXPECT_FALSE(p.is_shown());
}

TEST_F(PaletteCommands, CommandCodesAndTheirAnswers) {
    EffectsPopupWindow& p = palette();
    // Screenshot: the folder capture and the flash.
    EXPECT_EQ(p.run_command("Demo", "Comp 1", "Solid 1", quorix::palette_screenshot), -1);
    EXPECT_EQ(captures, (std::vector<int>{quorix::capture_request_folder}));
    EXPECT_FLOAT_EQ(p.flash(), 1.1f);
    // The gallery answers -1 and leaves the palette hidden (the preferences' modal run is
    // tested with the preferences window); the news count is -1 until the news check has
    // answered; unknown codes do nothing.
    for (int code : std::initializer_list<int>{quorix::palette_gallery, quorix::palette_news_count, 8, -1})
        EXPECT_EQ(p.run_command("Demo", "Comp 1", "Solid 1", code), -1) << code;
    EXPECT_FALSE(p.is_shown());
    EXPECT_EQ(captures.size(), 1u);
    EXPECT_EQ(host.menus_shown, 0);
    // Save: the settings file and both list files.
    settings.shortcut = 2;
    EXPECT_EQ(p.run_command("Demo", "", "", quorix::palette_save), -1);
    quorix::EffectsSettings back;
    quorix::read_settings_file(qx_test::kd(dir.at("local/Keldane/effects_settings")), back, false);
    EXPECT_EQ(back.shortcut, 2);
    EXPECT_TRUE(std::filesystem::exists(dir.at("local/Keldane/effects_search.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.at("local/Keldane/effects_shortcuts.txt")));
    // Every command takes the names it is given.
    EXPECT_FALSE(p.layer_selected());
    EXPECT_FALSE(p.comp_active());
    // The toolbar: the screenshot button's click takes one.
    open();
    ui::fire(&p.screenshot_button, ui::event_type::clicked);
    EXPECT_EQ(captures.size(), 2u);
}

}  // namespace
