// The palette's search over a 20,000-entry catalogue (200 favourites, 50 blacklisted), from the
// query to the two result vectors, against one bare std::string_view::find scan of the same
// lower-case names measured in the same run. Repetitions are interleaved at random so that a
// change of the machine's load falls on both sides; the medians are compared per query and the
// ratios printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

void bare_scan(benchmark::State& state, std::string_view query) {
    const auto& effects = catalogue().effects;
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const quorix::EffectEntry& e : effects) hits += std::string_view(e.lower_name).find(query) != std::string_view::npos;
        benchmark::DoNotOptimize(hits);
    }
}

void search(benchmark::State& state, std::string_view query) {
    const bench_catalogue& c = catalogue();
    quorix::EffectSearch search;
    quorix::SearchResults results;
    for (auto _ : state) {
        search.search(query, c.effects, c.favourites, c.blacklist, results);
        benchmark::DoNotOptimize(results.effects.data());
        benchmark::DoNotOptimize(results.presets.data());
    }
    state.counters["results"] = static_cast<double>(results.size());
}

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Interleaved repetitions unless the caller says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=9";
    args.insert(args.begin() + 1, {interleave.data(), repetitions.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    catalogue();  // built once, before any timing
    for (const char* q : queries) {
        benchmark::RegisterBenchmark(("bare_scan/" + std::string(q)).c_str(), bare_scan, q)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("search/" + std::string(q)).c_str(), search, q)
            ->Unit(benchmark::kMicrosecond);
    }
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<double> ratios;
    for (const char* q : queries) {
        const double scan = reporter.median("bare_scan/" + std::string(q));
        const double found = reporter.median("search/" + std::string(q));
        if (scan <= 0 || found <= 0) continue;
        ratios.push_back(found / scan);
        std::printf("ratio search / bare scan, \"%s\": %.2f (%.0f us against %.0f us)\n", q, found / scan, found, scan);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("ratio search / bare scan over %d entries: min %.2f, median %.2f, max %.2f (goal 1.20)\n",
                    catalogue_size, ratios.front(), ratios[ratios.size() / 2], ratios.back());
    }
    benchmark::Shutdown();
    return 0;
}
