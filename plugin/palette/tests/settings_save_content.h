#pragma once
// What the kill test's helper saves: two versions of the settings and both lists.

#include <string>
#include <vector>

#include "plugin/palette/effects_settings.h"
#include "plugin/palette/tests/palette_fixture.h"

namespace qx_palette {

inline void save_version(const kdsdk::file_path& folder, const std::string& capture_folder, int version) {
    static const std::vector<quorix::EffectEntry> catalogue = sample_catalogue();
    std::vector<quorix::EffectListEntry> favourites, blacklist;
    std::vector<quorix::EffectListEntry> slots(quorix::shortcut_slot_count);
    // Version 1 has longer lists, so the two versions differ in size as well as in content.
    for (std::size_t i = 2; i < 13; ++i) {
        if (version == 0 && i > 4) break;
        favourites.push_back({catalogue[i].lower_name, &catalogue[i], nullptr});
        if (i < 2 + quorix::shortcut_slot_count) {
            std::string label = "S";
            label += std::to_string(i + version * 10);
            slots[i - 2] = {label, &catalogue[i], nullptr};
        }
    }
    blacklist.push_back({catalogue[version ? 12 : 11].lower_name, &catalogue[version ? 12 : 11], nullptr});
    quorix::save_settings_file(settings_version(version, capture_folder), blacklist, favourites, slots, folder, true);
}

}  // namespace qx_palette
