#pragma once
// A catalogue of effect-like names for the search benchmark and the palette's keystroke
// timing: a word or two of a maker's vocabulary, sometimes a version or a suffix; about a
// third are animation presets named like the folders they come from. The same seed gives the
// same catalogue.

#include <random>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "plugin/core/effect_entry.h"
#include "plugin/palette/effect_lists.h"

namespace qx_bench {

inline std::vector<quorix::EffectEntry> effect_like_catalogue(int count, unsigned seed = 2026) {
    const char* const first[] = {"Gaussian", "Fast Box", "Directional", "Radial",   "Camera Lens", "Channel",
                                 "Compound", "Smart",    "Bilateral",   "Motion",   "Turbulent",   "Fractal",
                                 "Linear",   "Cell",     "Light",       "Drop",     "Inner",       "Outer",
                                 "Color",    "Simple",   "Advanced",    "Optics",   "Wave",        "Liquid",
                                 "Mosaic",   "Glass",    "Shift",       "Venetian", "Card",        "Ripple"};
    const char* const second[] = {"Blur",  "Glow",    "Sharpen",  "Noise",   "Levels",   "Curves", "Tint",  "Shadow",
                                  "Bevel", "Wipe",    "Displace", "Warp",    "Stroke",   "Fill",   "Echo",  "Tile",
                                  "Grain", "Key",     "Matte",    "Balance", "Burst",    "Flare",  "Sweep", "Dance",
                                  "Lens",  "Pattern", "Gradient", "Twirl",   "Spherize", "Emboss"};
    const char* const suffix[] = {"", "", "", " (Legacy)", " Pro", " 2", " HQ", " Lite", " Extra", " 3D"};
    const char* const preset_folder[] = {"Text - ",   "Transitions - ", "Backgrounds - ",
                                         "Shapes - ", "Behaviors - ",   "Image - "};
    std::mt19937 rng(seed);
    std::vector<quorix::EffectEntry> effects;
    effects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        quorix::EffectEntry e;
        e.is_preset = rng() % 3 == 0;
        std::string name = e.is_preset ? preset_folder[rng() % 6] : "";
        name += first[rng() % 30];
        name += ' ';
        name += second[rng() % 30];
        name += suffix[rng() % 10];
        if (e.is_preset) {
            name += ' ';
            name += std::to_string(rng() % 40 + 1);
        }
        e.key = e.is_preset ? -(i + 1) : i;
        e.category = e.is_preset ? quorix::animation_preset_category : "Stylize";
        e.lower_name = kdsdk::to_lower(name);
        e.name = std::move(name);
        effects.push_back(std::move(e));
    }
    return effects;
}

// Favourites (every fifth under an alias "fx N") and blacklist entries picked at random.
inline void pick_lists(const std::vector<quorix::EffectEntry>& effects, int favourites_count, int blacklist_count,
                       std::vector<quorix::EffectListEntry>& favourites,
                       std::vector<quorix::EffectListEntry>& blacklist, unsigned seed = 7) {
    std::mt19937 rng(seed);
    for (int i = 0; i < favourites_count; ++i) {
        const quorix::EffectEntry& e = effects[rng() % effects.size()];
        favourites.push_back({i % 5 == 0 ? "fx " + std::to_string(i) : e.lower_name, &e, nullptr});
    }
    for (int i = 0; i < blacklist_count; ++i) {
        const quorix::EffectEntry& e = effects[rng() % effects.size()];
        blacklist.push_back({e.lower_name, &e, nullptr});
    }
}

}  // namespace qx_bench
