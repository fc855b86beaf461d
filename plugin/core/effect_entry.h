#pragma once
// One thing the palette can find and apply: an installed effect or an animation-preset file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorix {

struct EffectEntry {
    // An installed effect's host key (0 or more), or -(i+1) for the preset whose path is at
    // position i of the core's preset path list.
    std::int32_t key = 0;
    std::string name;        // display name, UTF-8
    std::string lower_name;  // what searches, list files and the duplicate test compare
    std::string category;    // "Animation Preset" for presets and for effects without one
    bool is_preset = false;  // presets, and installed effects without a category

    // A negative key names a preset path; a flagged effect with a host key is still applied
    // as an effect.
    bool applies_as_preset() const { return key < 0 && is_preset; }
    // Position of the preset's path in the core's list; only for applies_as_preset().
    std::size_t preset_index() const { return static_cast<std::size_t>(-(static_cast<std::int64_t>(key) + 1)); }
};

inline constexpr const char* animation_preset_category = "Animation Preset";

}  // namespace quorix
