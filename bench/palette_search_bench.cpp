// The palette's search over a 20,000-entry catalogue (200 favourites, 50 blacklisted), from the
// query to the two result vectors, against one bare std::string_view::find scan of the same
// lower-case names, timed in pairs (bench_pairs.h). A round runs the query a number of times
// so that it lasts a few milliseconds; every round's output is checked.

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/text.h"
#include "plugin/palette/effect_search.h"

namespace {

constexpr int catalogue_size = 20'000;
constexpr int favourite_count = 200;
constexpr int blacklist_count = 50;
const char* const queries[] = {"b", "bl", "blur", "gaussian blur", "zz"};

// Effect-like names: a word or two of a maker's vocabulary, sometimes a version or a suffix;
// about a third are animation presets named like the folders they come from.
struct bench_catalogue {
    std::vector<quorix::EffectEntry> effects;
    std::vector<quorix::EffectListEntry> favourites;
    std::vector<quorix::EffectListEntry> blacklist;

    bench_catalogue() {
        const char* const first[] = {"Gaussian", "Fast Box", "Directional", "Radial", "Camera Lens", "Channel",
                                     "Compound", "Smart", "Bilateral", "Motion", "Turbulent", "Fractal",
                                     "Linear", "Cell", "Light", "Drop", "Inner", "Outer", "Color", "Simple",
                                     "Advanced", "Optics", "Wave", "Liquid", "Mosaic", "Glass", "Shift",
                                     "Venetian", "Card", "Ripple"};
        const char* const second[] = {"Blur", "Glow", "Sharpen", "Noise", "Levels", "Curves", "Tint", "Shadow",
                                      "Bevel", "Wipe", "Displace", "Warp", "Stroke", "Fill", "Echo", "Tile",
                                      "Grain", "Key", "Matte", "Balance", "Burst", "Flare", "Sweep", "Dance",
                                      "Lens", "Pattern", "Gradient", "Twirl", "Spherize", "Emboss"};
        const char* const suffix[] = {"", "", "", " (Legacy)", " Pro", " 2", " HQ", " Lite", " Extra", " 3D"};
        const char* const preset_folder[] = {"Text - ", "Transitions - ", "Backgrounds - ", "Shapes - ",
                                             "Behaviors - ", "Image - "};
        std::mt19937 rng(2026);
        effects.reserve(catalogue_size);
        for (int i = 0; i < catalogue_size; ++i) {
            quorix::EffectEntry e;
            e.is_preset = rng() % 3 == 0;
            std::string name = e.is_preset ? preset_folder[rng() % 6] : "";
            name += first[rng() % 30];
            name += ' ';
            name += second[rng() % 30];
            name += suffix[rng() % 10];
            if (e.is_preset) name += " " + std::to_string(rng() % 40 + 1);
            e.key = e.is_preset ? -(i + 1) : i;
            e.lower_name = kdsdk::to_lower(name);
            e.name = std::move(name);
            effects.push_back(std::move(e));
        }
        for (int i = 0; i < favourite_count; ++i) {
            const quorix::EffectEntry& e = effects[rng() % effects.size()];
            // Some favourites are found by an alias.
            favourites.push_back({i % 5 == 0 ? "fx " + std::to_string(i) : e.lower_name, &e, nullptr});
        }
        for (int i = 0; i < blacklist_count; ++i) {
            const quorix::EffectEntry& e = effects[rng() % effects.size()];
            blacklist.push_back({e.lower_name, &e, nullptr});
        }
    }
};

const bench_catalogue& catalogue() {
    static const bench_catalogue c;
    return c;
}

// Hits of one bare scan: the least a search of the names can do.
std::size_t bare_scan(const std::vector<quorix::EffectEntry>& effects, std::string_view query) {
    std::size_t hits = 0;
    for (const quorix::EffectEntry& e : effects) hits += std::string_view(e.lower_name).find(query) != std::string_view::npos;
    return hits;
}

constexpr int calls_per_round = 20;

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 15);
    const bench_catalogue& c = catalogue();
    std::vector<qx_bench::spread> all;
    for (const char* q : queries) {
        const std::string_view query = q;
        const std::size_t hits = bare_scan(c.effects, query);
        quorix::EffectSearch search;
        quorix::SearchResults results;
        search.search(query, c.effects, c.favourites, c.blacklist, results);
        const std::size_t listed = results.size();
        const auto baseline = [&](int) {
            std::size_t h = 0;
            for (int i = 0; i < calls_per_round; ++i) h = bare_scan(c.effects, query);
            return h == hits;
        };
        const auto ours = [&](int) {
            for (int i = 0; i < calls_per_round; ++i) search.search(query, c.effects, c.favourites, c.blacklist, results);
            return results.size() == listed;
        };
        const std::string name = "search \"" + std::string(q) + "\" (" + std::to_string(listed) + " results)";
        all.push_back(qx_bench::paired(name.c_str(), "goal 1.20", reps, [](int) {}, baseline, ours));
    }
    std::vector<double> medians;
    for (const qx_bench::spread& s : all) medians.push_back(s.median);
    const qx_bench::spread over = qx_bench::spread_of(medians);
    std::printf("search / bare scan over %d entries, medians of the queries: min %.2f median %.2f max %.2f (goal 1.20)\n",
                catalogue_size, over.min, over.median, over.max);
    return qx_bench::exit_code();
}
