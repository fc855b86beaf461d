#include "plugin/preferences/settings_package.h"

#include <string>
#include <utility>

#include "kdsdk/chunk_file.h"
#include "kdsdk/files.h"
#include "kdsdk/kdpacker.h"
#include "kdsdk/shell.h"
#include "kdsdk/timestamp.h"
#include "plugin/palette/settings_folders.h"

namespace quorix {

namespace {

constexpr const char* save_failed = "Failed to Save";
constexpr const char* load_failed = "Failed to Load";
constexpr const char* import_info = "Import Info";

constexpr std::int64_t ticks_per_second = 10'000'000;  // the SDK clock counts 100-ns ticks

// A folder of this run's own, removed on every way out of the operation. The current second
// in the name keeps leftovers of a killed run recognisable; the SDK adds what makes it unique.
class staging_folder {
public:
    staging_folder() {
        const kdsdk::file_path parent = user_settings_folder();
        if (parent.empty()) return;
        const std::string prefix =
            "quorix_settings_" + std::to_string(kdsdk::timer::get_current_microseconds() / ticks_per_second) + "_";
        path_ = kdsdk::make_fresh_dir(parent, prefix);
    }
    staging_folder(const staging_folder&) = delete;
    staging_folder& operator=(const staging_folder&) = delete;
    ~staging_folder() { remove(); }

    explicit operator bool() const { return !path_.empty(); }
    const kdsdk::file_path& path() const { return path_; }
    kdsdk::file_path file(const char* name) const { return path_.append(kdsdk::file_path(name)); }

    void remove() {
        if (!path_.empty()) kdsdk::remove_dir(path_);
        path_ = kdsdk::file_path();
    }

private:
    kdsdk::file_path path_;
};

std::vector<kdsdk::file_filter> package_filters() {
    return {{settings_package_filter_name, settings_package_filter_pattern}};
}

bool exists(const kdsdk::file_path& path) { return kdsdk::get_file_info(path).exists; }

// The staging folder holds all three files: the settings writer and the list writer report
// nothing of their own, and a package without them must not be announced as saved.
bool write_staging_files(const staging_folder& stage, const settings_copies& copies) {
    const bool settings_written = save_settings_file(copies.settings, copies.blacklist, copies.favourites,
                                                     copies.shortcut_slots, stage.path(), true);
    return settings_written && exists(stage.file(search_file_name)) && exists(stage.file(shortcuts_file_name));
}

// A settings file counts as read only when it holds records: a folder, or a file of some
// other kind, under the name imports nothing and must not be announced as imported.
bool holds_settings_records(const kdsdk::file_path& path) {
    kdsdk::chunk_file probe(path, kdsdk::chunk_file::read_mode);
    return probe.read_next() != 0;
}

}  // namespace

package_outcome export_settings_package(settings_package_host& host, const settings_copies& copies) {
    const std::vector<kdsdk::file_path> chosen = kdsdk::file_browser::file_dialog(
        host.dialog_owner(), kdsdk::file_browser::save_dialog, "Select a file to save to", package_filters(), 0,
        settings_package_default_name);
    if (chosen.empty() || chosen.front().empty()) return package_outcome::cancelled;

    staging_folder stage;
    if (!stage || !write_staging_files(stage, copies)) {
        stage.remove();
        host.show_message(save_failed, "Unable to save current settings to disk.");
        return package_outcome::failed;
    }
    // The packer moves the package into place only when it is complete: a failed export
    // leaves whatever file stood under the chosen name.
    if (kdsdk::kdpacker::pack_files(stage.path(), chosen.front()) != kdsdk::kdpacker::result::success) {
        stage.remove();
        host.show_message(save_failed, "Unable create the export file in the directory you specified.");
        return package_outcome::failed;
    }
    stage.remove();
    host.show_message("Export Successful", "Preferences exported successfully.");
    return package_outcome::done;
}

import_result import_settings_package(settings_package_host& host, const settings_copies& copies) {
    import_result result;
    const std::vector<kdsdk::file_path> chosen = kdsdk::file_browser::file_dialog(
        host.dialog_owner(), kdsdk::file_browser::open_dialog, "Select a file to load from", package_filters(), 0, "");
    if (chosen.empty() || chosen.front().empty()) return result;

    result.outcome = package_outcome::failed;
    staging_folder stage;
    if (!stage) {
        host.show_message(load_failed, "Unable to import settings from the file.");
        return result;
    }
    // An unpack is all or nothing: a package that fails leaves no file to import from, and
    // going on would only empty the user's lists.
    if (kdsdk::kdpacker::unpack_files(chosen.front(), stage.path()) != kdsdk::kdpacker::result::success) {
        stage.remove();
        host.show_message(load_failed, "Unable read from the preferences file you selected.");
        return result;
    }

    // Everything is read aside first and handed to the copies in one go.
    EffectsSettings settings = copies.settings;
    const kdsdk::file_path settings_path = stage.file(settings_file_name);
    if (holds_settings_records(settings_path)) {
        read_settings_file(settings_path, settings, false);
        // The news time belongs to this machine's visits.
        settings.last_news_time = copies.settings.last_news_time;
        const kdsdk::file_path folder(settings.capture_folder);
        if (!exists(folder)) {
            settings.capture_folder = EffectsSettings().capture_folder;
            result.capture_folder_reset = true;
        }
        const kdsdk::file_path capture(settings.capture_folder);
        if (!exists(capture)) kdsdk::make_dir(capture);
        result.settings_read = true;
    }
    std::vector<EffectListEntry> blacklist, favourites, slots;
    load_search_file(blacklist, favourites, copies.effects, stage.path());
    load_shortcuts_file(slots, copies.effects, stage.path());
    stage.remove();

    copies.settings = std::move(settings);
    copies.blacklist = std::move(blacklist);
    copies.favourites = std::move(favourites);
    copies.shortcut_slots = std::move(slots);
    result.outcome = package_outcome::done;
    host.copies_imported();

    if (!result.settings_read)
        host.show_message(import_info,
                          "There was a problem with the preferences file, some preferences may have not been imported "
                          "correctly.");
    else if (result.capture_folder_reset)
        host.show_message(import_info,
                          "The imported gallery path was not found in the local machine, so it was reset to default.");
    else
        host.show_message("Import Successful", "Preferences imported successfully.");
    return result;
}

}  // namespace quorix
