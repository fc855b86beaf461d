#pragma once
// Building the catalogue: the host's presets, the installed effects and the user's presets,
// in that order. The host calls live in EffectsPopup::collect_effects; everything here is
// portable so the folder rules and the scan can be tested and measured on their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kdsdk/file_path.h"
#include "plugin/core/effect_entry.h"

namespace quorix {

// Appends entries to a catalogue and preset paths to the core's path list. The path list only
// grows, so a key handed out once keeps naming its path after later builds.
class catalogue_builder {
public:
    catalogue_builder(std::vector<EffectEntry>& entries, std::vector<std::string>& preset_paths);

    // Every file under folder (walked breadth-first, sub-folders included) whose extension is
    // exactly "ffx". A folder that does not exist adds nothing.
    void add_preset_folder(const kdsdk::file_path& folder);

    // One installed effect as the host reports it: the name in the system's ANSI code page,
    // the category as raw bytes. Effects in "_Obsolete" are left out; an effect without a
    // category is listed as an animation preset unless a preset of the same name is listed
    // already.
    void add_installed_effect(std::int32_t key, std::string_view ansi_name, std::string_view category);

private:
    void make_preset_names();

    std::vector<EffectEntry>& entries_;
    std::vector<std::string>& preset_paths_;
    // Lower-case names of the entries flagged as presets, for the duplicate test; made from
    // the entries at the first test and kept up to date from then on.
    std::unordered_set<std::string> preset_names_;
    bool names_made_ = false;
};

// The "Presets" folder beside the host's executable.
kdsdk::file_path presets_folder_beside(const kdsdk::file_path& executable);

// The name of the version folder under Documents\Adobe that holds the user's presets.
// For the "other version" index it comes from the installation: the folder that holds the
// executable's folder, minus its first six characters ("Adobe "). Throws std::runtime_error
// when that name is shorter than six characters.
std::string user_presets_version_folder(int version_index, const kdsdk::file_path& executable);

// documents\Adobe\<version folder>\User Presets.
kdsdk::file_path user_presets_folder(const kdsdk::file_path& documents, int version_index,
                                     const kdsdk::file_path& executable);

// The full path of the running process's executable (the host's, inside the host).
kdsdk::file_path host_executable_path();
// The host's own presets: "Presets" beside host_executable_path().
kdsdk::file_path get_presets_folder();
// Tests only: makes host_executable_path answer path (empty restores the system's answer).
void testing_override_host_executable(const kdsdk::file_path& path);

}  // namespace quorix
