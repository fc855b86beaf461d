#pragma once
// Every setting and list in one package file (".qxs"): the three files the plug-in keeps in
// its user folder ("effects_settings", "effects_search.txt", "effects_shortcuts.txt"), packed
// from and unpacked into a staging folder of their own.
//
// Both operations work on the preferences window's copies: an export writes the settings as
// edited so far, an import fills the copies, which reach the palette only when the window
// ends with OK. The window lends its dialog owner and its message popup through
// settings_package_host; the file dialogs go through the shell seam.
//
// The staging folder is made fresh, under a name no one else holds, inside the user's
// settings folder for each run, and removed again on every way out. Only the three known
// names are taken from a package; anything else in it goes with the staging folder. An import
// whose package cannot be unpacked stops with the copies untouched. The time of the last
// news visit is never imported.

#include <string_view>
#include <vector>

#include "kdsdk/platform.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"
#include "plugin/palette/effects_settings.h"

namespace quorix {

inline constexpr const char* settings_package_default_name = "quorix_settings.qxs";
inline constexpr const char* settings_package_filter_name = "Quorix Settings File";
inline constexpr const char* settings_package_filter_pattern = "*.qxs";

// What an export or import needs from the window it runs in.
class settings_package_host {
public:
    virtual ~settings_package_host() = default;
    // The native window that owns the file dialogs.
    virtual kdsdk::os_window_handle dialog_owner() = 0;
    // One modal message; returns once the user has closed it.
    virtual void show_message(std::string_view title, std::string_view text) = 0;
    // An import has just filled the copies: bring the controls and the lists in line with
    // them (before the closing message shows).
    virtual void copies_imported() = 0;
};

// The window's copies, all borrowed. List names are matched against effects.
struct settings_copies {
    EffectsSettings& settings;
    std::vector<EffectListEntry>& shortcut_slots;
    std::vector<EffectListEntry>& favourites;
    std::vector<EffectListEntry>& blacklist;
    const std::vector<EffectEntry>& effects;
};

enum class package_outcome {
    cancelled,  // the dialog was cancelled: no message, nothing changed
    failed,     // a failure message was shown; nothing changed
    done,       // written, or read into the copies
};

// Asks for a file to save to and packs the copies into it; one message tells how it went.
package_outcome export_settings_package(settings_package_host& host, const settings_copies& copies);

struct import_result {
    package_outcome outcome = package_outcome::cancelled;
    // The package held a settings file with records; without one the settings copy is as it
    // was (the lists are still taken from the package).
    bool settings_read = false;
    // The imported capture folder does not exist here and was replaced by the default.
    bool capture_folder_reset = false;
};

// Asks for a package and reads it into the copies; one message tells how it went.
import_result import_settings_package(settings_package_host& host, const settings_copies& copies);

}  // namespace quorix
