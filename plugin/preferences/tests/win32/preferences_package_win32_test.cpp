// The preferences window's Export and Import buttons on the Win32 backend under a real window
// system, with only the file dialogs scripted: clicks posted to the buttons, the real message
// popups found on the screen, read back and closed with a posted Enter, the controls following
// an import while the window keeps its colours. Each run leaves "package_exported.png" and
// "package_imported.png" (the window with the message over it) in the working folder.

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/text.h"
#include "kdsdk/ui/win32/tests/support/pixel_checks.h"
#include "kdsdk/ui/win32/tests/support/platform_test.h"
#include "kdsdk/ui/win32/tests/support/screenshot.h"
#include "kdsdk/ui/win32/tests/support/system_parent.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/preferences/preferences_window.h"

namespace kdsdk::ui::win32::testing {
namespace {

using quorix::EffectsColorScheme;
using quorix::EffectListEntry;
using quorix::PreferencesWindow;

class scripted_dialogs final : public kdsdk::shell_backend {
public:
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle owner, int kind, std::string_view,
                                              const std::vector<kdsdk::file_filter>&, int, std::string_view) override {
        owners.push_back(owner);
        if (answers.empty()) return {};
        kdsdk::file_path a = answers.front();
        answers.pop_front();
        return {a};
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle, std::string_view, const kdsdk::file_path&) override {
        return {};
    }
    void shell_open(std::string_view) override {}
    void shell_reveal(const kdsdk::file_path&) override {}

    std::deque<kdsdk::file_path> answers;
    std::vector<kdsdk::os_window_handle> owners;
};

// Waits, on a thread timer, for the top-level window with the title to show; then hands it to
// `seen` and closes it with a posted Enter (the popup focuses its OK button when activated).
class popup_closer {
public:
    popup_closer(std::string title, std::function<void(HWND)> seen) : title_(std::move(title)), seen_(std::move(seen)) {
        current() = this;
        timer_ = SetTimer(nullptr, 0, 50, &popup_closer::tick);
    }
    ~popup_closer() {
        if (timer_) KillTimer(nullptr, timer_);
        current() = nullptr;
    }
    bool closed() const { return closed_; }

private:
    static popup_closer*& current() {
        static popup_closer* c = nullptr;
        return c;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        popup_closer* c = current();
        if (!c || c->closed_ || c->busy_) return;
        HWND h = FindWindowW(nullptr, kdsdk::utf8_to_wstring(c->title_).c_str());
        if (!h || !IsWindowVisible(h)) return;
        // The checks may pump messages, and so this timer again.
        c->busy_ = true;
        KillTimer(nullptr, c->timer_);
        c->timer_ = 0;
        c->seen_(h);
        c->closed_ = true;
        PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    }

    std::string title_;
    std::function<void(HWND)> seen_;
    UINT_PTR timer_ = 0;
    bool closed_ = false;
    bool busy_ = false;
};

class PreferencesPackageOnWin32 : public platform_test {
protected:
    PreferencesPackageOnWin32() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, qx_test::kd(dir.folder("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, qx_test::kd(dir.folder("common")));
        settings.capture_folder = qx_test::utf8_of(dir.folder("capture"));
        dir.folder("capture2");
        dir.folder("out");
        kdsdk::set_shell_backend(&dialogs);
        palette = std::make_unique<quorix::EffectsPopupWindow>(main_.parent, &settings);
        palette->set_effects(catalogue());
        copy = settings;
        slots = palette->shortcuts();
        prefs = std::make_unique<PreferencesWindow>(*palette, palette->color_schemes(), copy, slots, favourites,
                                                    blacklist, palette->effects());
        prefs->show(true);
        pump(100);
    }
    ~PreferencesPackageOnWin32() override {
        prefs.reset();
        palette.reset();
        kdsdk::set_shell_backend(nullptr);
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }

    static std::vector<quorix::EffectEntry> catalogue() {
        std::vector<quorix::EffectEntry> c;
        for (auto [key, name] : {std::pair{10, "Gaussian Blur"},
                                 {12, "Drop Shadow"},
                                 {13, "Fast Box Blur"},
                                 {14, "Levels"},
                                 {20, "Echo"}}) {
            quorix::EffectEntry e;
            e.key = key;
            e.name = name;
            e.lower_name = kdsdk::to_lower(name);
            e.category = "Stylize";
            c.push_back(e);
        }
        return c;
    }
    const quorix::EffectEntry* entry(int key) const {
        for (const quorix::EffectEntry& e : palette->effects()) {
            if (e.key == key) return &e;
        }
        return nullptr;
    }
    // Posts a click on the button's centre, then pumps until the popup titled `title` has been
    // seen and closed (at most 10 s). `seen` gets the popup's window and a capture of the
    // preferences window with the popup over it.
    bool click_through(generic_button& button, const std::string& title,
                       std::function<void(HWND, const screen_capture&)> seen = {}) {
        popup_closer closer(title, [&](HWND popup) {
            RECT pr{};
            GetWindowRect(popup, &pr);
            const std::uint32_t back = rgb_over(prefs->color_scheme()->popup_back_color);
            const screen_capture shot = capture_when(client_on_screen(*prefs), [&](const screen_capture& s) {
                return looks_like(s.at(pr.left + 5, pr.bottom - 5), back);
            });
            if (seen) seen(popup, shot);
        });
        const ivec4 r = button.rect();
        post_click(*prefs, r.x + r.w / 2, r.y + r.h / 2);
        const ULONGLONG end = GetTickCount64() + 10000;
        while (!closer.closed() && GetTickCount64() < end) pump(50);
        pump(200);
        return closer.closed();
    }

    qx_test::scratch_folder dir;
    scripted_dialogs dialogs;
    quorix::EffectsSettings settings;
    system_parent main_{1200, 800};
    std::unique_ptr<quorix::EffectsPopupWindow> palette;
    quorix::EffectsSettings copy;
    std::vector<EffectListEntry> slots, favourites, blacklist;
    std::unique_ptr<PreferencesWindow> prefs;
};

using PreferencesPackageOnDesktop = PreferencesPackageOnWin32;

TEST_F(PreferencesPackageOnDesktop, ExportAndImportThroughTheButtonsWithTheRealMessages) {
    const EffectsColorScheme& dark = palette->color_schemes()[0];
    copy.color_scheme = 1;
    copy.shortcut = 4;
    copy.full_resolution = true;
    copy.capture_folder = qx_test::utf8_of(dir.at("capture2"));
    copy.custom_key = 0x4B;
    copy.custom_ctrl = 1;
    copy.custom_key_name = "K";
    favourites = {{"blur", entry(13), entry(12)}};
    blacklist = {{"echo", entry(20), nullptr}};
    slots[0] = {"Lev", entry(14), nullptr};
    const kdsdk::file_path package = dir.path("out/mine.qxs");

    dialogs.answers.push_back(package);
    RECT popup_rect{};
    ASSERT_TRUE(click_through(prefs->export_button, "Export Successful", [&](HWND popup, const screen_capture& shot) {
        GetWindowRect(popup, &popup_rect);
        save_png(shot, client_on_screen(*prefs), "package_exported.png");
        // Over the window's centre, in the window's scheme, its text in the scheme's colour.
        RECT c{};
        GetClientRect(popup, &c);
        POINT tl{0, 0};
        ClientToScreen(popup, &tl);
        const RECT text{tl.x + 10, tl.y + 10, tl.x + c.right - 10, tl.y + c.bottom - 50};
        EXPECT_LE(closest(shot, text, rgb_over(dark.prefs_text_color, dark.popup_back_color)), 40);
    }));
    const RECT pc = client_on_screen(*prefs);
    EXPECT_NEAR((popup_rect.left + popup_rect.right) / 2, (pc.left + pc.right) / 2, 12);
    EXPECT_NEAR((popup_rect.top + popup_rect.bottom) / 2, (pc.top + pc.bottom) / 2, 24);
    ASSERT_EQ(dialogs.owners.size(), 1u);
    EXPECT_EQ(dialogs.owners[0], static_cast<void*>(hwnd(*prefs)));
    ASSERT_TRUE(std::filesystem::exists(qx_test::fs(package)));
    EXPECT_TRUE(errors.empty());

    // Back to the defaults, then the package brought back through Import.
    const std::int64_t news = copy.last_news_time;
    copy = quorix::EffectsSettings();
    copy.last_news_time = news;
    favourites.clear();
    blacklist.clear();
    for (EffectListEntry& s : slots) s = {};
    prefs->refresh_controls();
    pump(100);

    dialogs.answers.push_back(package);
    ASSERT_TRUE(click_through(prefs->import_button, "Import Successful", [&](HWND, const screen_capture& shot) {
        save_png(shot, client_on_screen(*prefs), "package_imported.png");
        // Behind the message the controls already show the package's values...
        EXPECT_EQ(prefs->color_scheme_box.selected_index(), 1);
        EXPECT_EQ(prefs->shortcut_box.selected_index(), 4);
        EXPECT_EQ(prefs->shortcut_box.items()[4].text, "Custom| CTRL + K");
        EXPECT_TRUE(prefs->full_resolution_box.is_selected());
        EXPECT_EQ(prefs->tooltip_texts(&prefs->choose_folder_button),
                  (std::vector<std::string>{qx_test::utf8_of(dir.at("capture2"))}));
        // ... while the window keeps its own colours until OK.
        const RECT c = client_on_screen(*prefs);
        EXPECT_TRUE(looks_like(shot.at(c.left + 500, c.top + 100), rgb_over(dark.prefs_back_color)));
    }));
    EXPECT_EQ(copy.color_scheme, 1);
    EXPECT_EQ(copy.custom_key, 0x4B);
    EXPECT_EQ(copy.last_news_time, news);
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].override_effect, entry(12));
    ASSERT_EQ(blacklist.size(), 1u);
    EXPECT_EQ(slots[0].key, "Lev");
    EXPECT_EQ(prefs->color_scheme(), &dark);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesPackageOnDesktop, AnUnreadableFileAndOutOfRangeValuesLeaveTheWindowSound) {
    qx_test::write_bytes(dir.at("out/notes.qxs"), qx_test::text_bytes("not a package"));
    dialogs.answers.push_back(dir.path("out/notes.qxs"));
    ASSERT_TRUE(click_through(prefs->import_button, "Failed to Load"));
    EXPECT_EQ(copy.capture_folder, settings.capture_folder);
    EXPECT_EQ(slots.size(), 9u);

    // A package holding values no item carries: shown as the defaults, kept as stored.
    copy.color_scheme = INT_MAX;
    copy.shortcut = -5;
    const kdsdk::file_path package = dir.path("out/odd.qxs");
    dialogs.answers.push_back(package);
    ASSERT_TRUE(click_through(prefs->export_button, "Export Successful"));
    copy.color_scheme = 1;
    copy.shortcut = 2;
    prefs->refresh_controls();
    dialogs.answers.push_back(package);
    ASSERT_TRUE(click_through(prefs->import_button, "Import Successful"));
    EXPECT_EQ(copy.color_scheme, INT_MAX);
    EXPECT_EQ(copy.shortcut, -5);
    EXPECT_EQ(prefs->color_scheme_box.selected_index(), 0);
    EXPECT_EQ(prefs->shortcut_box.selected_index(), 0);
    EXPECT_EQ(prefs->color_scheme(), &palette->color_schemes()[0]);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kdsdk::ui::win32::testing
