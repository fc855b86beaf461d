#pragma once
// The preferences window on the headless backend: a palette over the sample catalogue with
// user folders of the test's own, the copies the palette's preferences command would take,
// and helpers that find the windows a modal run opens and click their widgets.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/shell.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/ui/headless/headless.h"
#include "kdsdk/ui/keyboard.h"
#include "plugin/palette/effects_popup_window.h"
#include "plugin/palette/tests/palette_fixture.h"
#include "plugin/preferences/preferences_window.h"

namespace qx_prefs_test {

namespace ui = kdsdk::ui;

// The system's dialogs, answered from scripts and recorded.
class scripted_shell final : public kdsdk::shell_backend {
public:
    struct call {
        int kind;  // 0 save, 1 open, 2 folder
        std::string title;
        std::string start;  // the folder picker's start folder, a file dialog's default name
        kdsdk::os_window_handle parent;
    };
    std::vector<kdsdk::file_path> file_dialog(kdsdk::os_window_handle parent, int kind, std::string_view title,
                                              const std::vector<kdsdk::file_filter>& filters, int,
                                              std::string_view default_name) override {
        calls.push_back({kind, std::string(title), std::string(default_name), parent});
        last_filters = filters;
        if (file_answers.empty()) return {};
        std::vector<kdsdk::file_path> answer = file_answers.front();
        file_answers.pop_front();
        return answer;
    }
    kdsdk::file_path folder_select_dialog(kdsdk::os_window_handle parent, std::string_view title,
                                          const kdsdk::file_path& start_folder) override {
        calls.push_back({2, std::string(title), start_folder.to_string(), parent});
        if (folder_answers.empty()) return {};
        kdsdk::file_path answer = folder_answers.front();
        folder_answers.pop_front();
        return answer;
    }
    void shell_open(std::string_view) override {}
    void shell_reveal(const kdsdk::file_path&) override {}

    std::deque<std::vector<kdsdk::file_path>> file_answers;
    std::deque<kdsdk::file_path> folder_answers;
    std::vector<call> calls;
    std::vector<kdsdk::file_filter> last_filters;
};

class preferences_fixture : public ::testing::Test {
protected:
    preferences_fixture() {
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, qx_test::kd(dir.folder("local")));
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, qx_test::kd(dir.folder("common")));
        dir.folder("local/Keldane");
        dir.folder("capture");
        settings.capture_folder = qx_test::utf8_of(dir.at("capture"));
        ui::keyboard::set_key_source([](int) { return false; });
        parent.attach_system_window(reinterpret_cast<void*>(std::uintptr_t{0x1234}));
        kdsdk::set_shell_backend(&shell);
    }
    ~preferences_fixture() override {
        prefs.reset();
        palette_.reset();
        ui::keyboard::set_key_source(nullptr);
        kdsdk::set_shell_backend(nullptr);
        kdsdk::testing_override_known_folder(kdsdk::known_folder::local_data, {});
        kdsdk::testing_override_known_folder(kdsdk::known_folder::common_data, {});
    }

    // The palette over the sample catalogue, with list files written first when given.
    quorix::EffectsPopupWindow& palette(const std::string& search_file = "", const std::string& shortcuts_file = "") {
        if (!palette_) {
            if (!search_file.empty())
                qx_test::write_bytes(dir.at("local/Keldane/effects_search.txt"), qx_test::text_bytes(search_file));
            if (!shortcuts_file.empty())
                qx_test::write_bytes(dir.at("local/Keldane/effects_shortcuts.txt"),
                                     qx_test::text_bytes(shortcuts_file));
            palette_ = std::make_unique<quorix::EffectsPopupWindow>(parent, &settings);
            palette_->set_effects(qx_palette::sample_catalogue());
        }
        return *palette_;
    }

    // The window over fresh copies of the palette's settings and lists, as command 4 makes it.
    quorix::PreferencesWindow& window() {
        if (!prefs) {
            quorix::EffectsPopupWindow& p = palette();
            settings_copy = settings;
            slots = p.shortcuts();
            favourites = p.favourites();
            blacklist = p.blacklist();
            prefs = std::make_unique<quorix::PreferencesWindow>(p, p.color_schemes(), settings_copy, slots, favourites,
                                                                blacklist, p.effects());
        }
        return *prefs;
    }

    // The toolkit window the platform made last with this title; null when there is none.
    ui::window* find_window(std::string_view title) {
        for (auto it = host.windows.rbegin(); it != host.windows.rend(); ++it) {
            if ((*it)->title() == title) return (*it)->owner();
        }
        return nullptr;
    }

    // A widget's top-left corner in its window's client area.
    static kdsdk::_vec2<int> client_position(const ui::widget& w) {
        kdsdk::_vec2<int> at{0, 0};
        for (const ui::widget* p = &w; p; p = p->parent()) {
            at.x += p->rect().x;
            at.y += p->rect().y;
        }
        return at;
    }
    // A left press and release at the widget's centre, posted to its window.
    void post_click(ui::widget& w) {
        const kdsdk::_vec2<int> at = client_position(w);
        const kdsdk::_vec2<int> centre{at.x + w.rect().w / 2, at.y + w.rect().h / 2};
        host.post_mouse_move(*w.get_window(), centre);
        host.post_mouse_down(*w.get_window(), centre);
        host.post_mouse_up(*w.get_window(), centre);
    }

    ui::headless::platform host;
    scripted_shell shell;
    qx_test::scratch_folder dir;
    quorix::EffectsSettings settings;
    ui::window parent;
    std::unique_ptr<quorix::EffectsPopupWindow> palette_;
    quorix::EffectsSettings settings_copy;
    std::vector<quorix::EffectListEntry> slots, favourites, blacklist;
    std::unique_ptr<quorix::PreferencesWindow> prefs;
};

}  // namespace qx_prefs_test
