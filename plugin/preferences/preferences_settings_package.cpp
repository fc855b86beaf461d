// The Export and Import buttons: every setting and list saved into one package file and loaded
// back, on the window's copies (settings_package.h does the work).

#include "plugin/palette/effects_message_popup.h"
#include "plugin/preferences/preferences_window.h"
#include "plugin/preferences/settings_package.h"

namespace quorix {

namespace {

// The window's side: its native window owns the dialogs, each message is a warning popup at
// the window's centre in its current scheme, and an import brings the controls and the three
// lists in line with the copies before its message shows.
class window_package_host final : public settings_package_host {
public:
    explicit window_package_host(PreferencesWindow& window) : window_(window) {}

    kdsdk::os_window_handle dialog_owner() override { return window_.native().native_handle(); }

    void show_message(std::string_view title, std::string_view text) override {
        EffectsWarningPopup popup(window_, window_.centre_units(), window_.color_scheme(), title, text);
        popup.show_modal();
    }

    void copies_imported() override {
        // As after Reset: the drop-downs select silently, so the window keeps its colours
        // until OK applies an imported scheme.
        window_.refresh_controls();
        window_.shortcut_list.rebuild();
        window_.favorite_list.rebuild();
        window_.blacklist_list.rebuild();
    }

private:
    PreferencesWindow& window_;
};

}  // namespace

void PreferencesWindow::export_settings() {
    window_package_host host(*this);
    export_settings_package(host, {*settings_, shortcut_slots(), favourites(), blacklist(), *effects_});
}

void PreferencesWindow::import_settings() {
    window_package_host host(*this);
    import_settings_package(host, {*settings_, shortcut_slots(), favourites(), blacklist(), *effects_});
}

}  // namespace quorix
