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

constexpr char utf8_separator = static_cast<char>(kdsdk::path_separator);

// Copied from a string of known length, not measured and assigned again for every preset.
const std::string& preset_category() {
    static const std::string category = animation_preset_category;
    return category;
}

// Exactly "ffx" after the last dot of the name, compared on the listing's own text.
bool has_preset_extension(std::basic_string_view<kdsdk::path_char> path) {
    const std::size_t size = preset_extension.size();
    if (path.size() <= size || path[path.size() - size - 1] != kdsdk::path_char('.')) return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (path[path.size() - size + i] != kdsdk::path_char(preset_extension[i])) return false;
    }
    return true;
}

// The host may report its path with forward slashes; the folder steps below split at the
// platform's separator only.
kdsdk::file_path with_platform_separators(kdsdk::file_path path) {
    path.fix_separator();
    return path;
}

}  // namespace

catalogue_builder::catalogue_builder(std::vector<EffectEntry>& entries, std::vector<std::string>& preset_paths)
    : entries_(entries), preset_paths_(preset_paths) {}

void catalogue_builder::add_preset_folder(const kdsdk::file_path& folder) {
    if (folder.empty()) return;
    // Host folders hold thousands of presets: each one's path, name and entry are made from
    // the listing's text in one pass, and the folder's part of the path only once.
    std::string prefix = folder.to_string();
    if (prefix.back() != utf8_separator) prefix += utf8_separator;
    for (const kdsdk::directory_entry& e : kdsdk::directory{folder, 1}) {
        if (e.kind != 0 || e.link || !has_preset_extension(e.path.native())) continue;
        // Keys are -(count of paths): a list that could no longer be keyed stops growing.
        if (preset_paths_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return;
        std::string path;
        path.reserve(prefix.size() + e.path.native().size());
        path += prefix;
        e.path.append_to_string(path);
        // The file's name without ".ffx": the separator and the dot are single bytes in UTF-8.
        const std::size_t name_start = path.rfind(utf8_separator) + 1;
        const std::string_view name =
            std::string_view(path).substr(name_start, path.size() - name_start - preset_extension.size() - 1);

        std::string name_text(name);
        std::string lower_name = kdsdk::to_lower(name);
        preset_paths_.push_back(std::move(path));

        // Filled where it stands: an entry made beside the list would be moved into it again.
        EffectEntry& entry = entries_.emplace_back();
        entry.key = -static_cast<std::int32_t>(preset_paths_.size());
        entry.name = std::move(name_text);
        entry.lower_name = std::move(lower_name);
        entry.category = preset_category();
        entry.is_preset = true;
        if (names_made_) preset_names_.insert(entry.lower_name);
    }
}

void catalogue_builder::add_installed_effect(std::int32_t key, std::string_view ansi_name, std::string_view category) {
    if (category == obsolete_category) return;
    EffectEntry entry;
    entry.key = key;
    entry.name = kdsdk::ansi_to_utf8(ansi_name);
    entry.lower_name = kdsdk::to_lower(entry.name);
    if (category.empty()) {
        // Such an effect is listed among the presets, where a preset file of the same name
        // would make it a second, indistinguishable row.
        make_preset_names();
        if (preset_names_.count(entry.lower_name)) return;
        entry.category = animation_preset_category;
        entry.is_preset = true;
        preset_names_.insert(entry.lower_name);
    } else {
        entry.category = std::string(category);
    }
    entries_.push_back(std::move(entry));
}

// Only installed effects without a category ask for the duplicate test, and only after the
// host's presets are in: a scan that made the set for every preset file would mostly make it
// for nobody.
void catalogue_builder::make_preset_names() {
    if (names_made_) return;
    names_made_ = true;
    for (const EffectEntry& e : entries_) {
        if (e.is_preset) preset_names_.insert(e.lower_name);
    }
}

kdsdk::file_path presets_folder_beside(const kdsdk::file_path& executable) {
    return with_platform_separators(executable).stem().append("Presets");
}

std::string user_presets_version_folder(int version_index, const kdsdk::file_path& executable) {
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
                                     const kdsdk::file_path& executable) {
    return documents.append("Adobe")
        .append(user_presets_version_folder(version_index, executable))
        .append("User Presets");
}

}  // namespace quorix
