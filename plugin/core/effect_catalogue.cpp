#include "plugin/core/effect_catalogue.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "kdsdk/directory.h"
#include "kdsdk/text.h"

namespace quorix {

namespace {

constexpr std::string_view obsolete_category = "_Obsolete";
constexpr std::string_view preset_extension = "ffx";

// Version folders under Documents\Adobe by host version index; the last index has none fixed.
constexpr const char* version_folders[] = {
    "After Effects CC 2018", "After Effects CC 2017", "After Effects CC 2015", "After Effects CC 2014",
    "After Effects CC",      "After Effects CS6",     "After Effects CS5",
};

// The host may report its path with forward slashes; the folder steps below split at the
// platform's separator only.
kdsdk::file_path with_platform_separators(kdsdk::file_path path)
{
    path.fix_separator();
    return path;
}

}  // namespace

catalogue_builder::catalogue_builder(std::vector<EffectEntry>& entries, std::vector<std::string>& preset_paths)
    : entries_(entries), preset_paths_(preset_paths)
{
    for (const EffectEntry& e : entries_) {
        if (e.is_preset)
            preset_names_.insert(e.lower_name);
    }
}

void catalogue_builder::add_preset_folder(const kdsdk::file_path& folder)
{
    if (folder.empty())
        return;
    for (const kdsdk::directory_entry& e : kdsdk::directory{folder, 1}) {
        if (e.kind != 0 || e.link || e.path.extension() != preset_extension)
            continue;
        // Keys are -(count of paths): a list that could no longer be keyed stops growing.
        if (preset_paths_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return;
        preset_paths_.push_back(folder.append(e.path).to_string());
        EffectEntry entry;
        entry.key = -static_cast<std::int32_t>(preset_paths_.size());
        entry.name = e.path.filename(false).to_string();
        entry.lower_name = kdsdk::to_lower(entry.name);
        entry.category = animation_preset_category;
        entry.is_preset = true;
        preset_names_.insert(entry.lower_name);
        entries_.push_back(std::move(entry));
    }
}

void catalogue_builder::add_installed_effect(std::int32_t key, std::string_view ansi_name, std::string_view category)
{
    if (category == obsolete_category)
        return;
    EffectEntry entry;
    entry.key = key;
    entry.name = kdsdk::ansi_to_utf8(ansi_name);
    entry.lower_name = kdsdk::to_lower(entry.name);
    if (category.empty()) {
        // Such an effect is listed among the presets, where a preset file of the same name
        // would make it a second, indistinguishable row.
        if (preset_names_.count(entry.lower_name))
            return;
        entry.category = animation_preset_category;
        entry.is_preset = true;
        preset_names_.insert(entry.lower_name);
    } else {
        entry.category = std::string(category);
    }
    entries_.push_back(std::move(entry));
}

kdsdk::file_path presets_folder_beside(const kdsdk::file_path& executable)
{
    return with_platform_separators(executable).stem().append("Presets");
}

std::string user_presets_version_folder(int version_index, const kdsdk::file_path& executable)
{
    if (version_index >= 0 && version_index < static_cast<int>(std::size(version_folders)))
        return version_folders[version_index];
    // Installed as ...\Adobe After Effects <release>\Support Files\<executable>.
    const kdsdk::path_string install = with_platform_separators(executable).stem().stem().filename().native();
    constexpr std::size_t prefix = 6;
    if (install.size() < prefix)
        throw std::runtime_error("cannot tell the host's version from its installation folder \"" +
                                 kdsdk::file_path::from_native(install).to_string() + "\"");
    return kdsdk::file_path::from_native(install.substr(prefix)).to_string();
}

kdsdk::file_path user_presets_folder(const kdsdk::file_path& documents, int version_index,
                                     const kdsdk::file_path& executable)
{
    return documents.append("Adobe")
        .append(user_presets_version_folder(version_index, executable))
        .append("User Presets");
}

}  // namespace quorix
