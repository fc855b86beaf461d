#pragma once
// A small catalogue and two versions of the settings and lists, shared by the palette tests and
// the kill test's helper.

#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effects_settings.h"

namespace qx_palette {

inline quorix::EffectEntry effect(int key, std::string name, std::string category = "Stylize") {
    quorix::EffectEntry e;
    e.key = key;
    e.lower_name = kdsdk::to_lower(name);
    e.name = std::move(name);
    e.category = std::move(category);
    e.is_preset = key < 0;
    if (e.is_preset) e.category = quorix::animation_preset_category;
    return e;
}

// Catalogue order matters: the first entry of a name is the one a list line names.
inline std::vector<quorix::EffectEntry> sample_catalogue() {
    return {
        effect(-1, "Glow"),  // a preset named like the effect below
        effect(-2, "Grid"),
        effect(10, "Gaussian Blur", "Blur & Sharpen"),
        effect(11, "Glow"),
        effect(12, "Drop Shadow", "Perspective"),
        effect(13, "Fast Box Blur", "Blur & Sharpen"),
        effect(14, "Levels (Individual Controls)", "Color Correction"),
        effect(15, "Curves", "Color Correction"),
        effect(16, "Tint", "Color Correction"),
        effect(17, "Fill", "Generate"),
        effect(18, "Stroke", "Generate"),
        effect(19, "Noise", "Noise & Grain"),
        effect(20, "Echo", "Time"),
        // Names the search file's grammar cannot always carry.
        effect(30, "A=B"),
        effect(31, "C#Sharp"),
        effect(32, "-Minus"),
        effect(33, " Padded "),
        effect(34, "Two\nLines"),
    };
}

inline const quorix::EffectEntry& named(const std::vector<quorix::EffectEntry>& c, int key) {
    for (const auto& e : c) {
        if (e.key == key) return e;
    }
    static const quorix::EffectEntry none;
    return none;
}

// Two distinct records, so a file can be told to be one or the other.
inline quorix::EffectsSettings settings_version(int version, const std::string& capture_folder) {
    quorix::EffectsSettings s;
    s.color_scheme = version;
    s.shortcut = version ? 4 : 1;
    s.capture_folder = capture_folder;
    s.full_resolution = version != 0;
    s.last_news_time = 1'500'000'000 + version;
    s.custom_key = version ? 0x4B : -1;
    s.custom_ctrl = version;
    s.custom_alt = 0;
    s.custom_shift = version;
    s.custom_win = 0;
    s.custom_key_name = version ? std::string(200, 'K') : "";
    return s;
}

}  // namespace qx_palette
