// Building the catalogue's preset part from 10,000 preset files in nested folders, against a
// bare recursive walk of the same tree measured in the same run; the ratio is printed at the
// end. What the scan adds over the walk is the extension test, the names and the paths.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kdsdk/directory.h"
#include "plugin/core/effect_catalogue.h"

namespace {

constexpr int preset_count = 10'000;

// 10 top folders, 10 sub-folders each, 5 levels below some of them; 100 presets per leaf,
// with a decoy of another case and a text file beside every tenth preset.
class preset_tree {
public:
    preset_tree()
    {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("qx-catalogue-bench-" + std::to_string(rd()));
        int made = 0;
        for (int top = 0; top < 10; ++top) {
            for (int sub = 0; sub < 10; ++sub) {
                std::filesystem::path folder = root_ / ("Category " + std::to_string(top)) / ("Set " + std::to_string(sub));
                if (sub % 3 == 0)
                    folder = folder / "deeper" / "and deeper";
                std::filesystem::create_directories(folder);
                for (int i = 0; i < preset_count / 100; ++i, ++made) {
                    std::ofstream(folder / ("Preset " + std::to_string(made) + ".ffx")) << "p";
                    if (i % 10 == 0) {
                        std::ofstream(folder / ("Decoy " + std::to_string(made) + ".FFX")) << "d";
                        std::ofstream(folder / ("notes " + std::to_string(made) + ".txt")) << "n";
                    }
                }
            }
        }
    }
    ~preset_tree()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    kdsdk::file_path root() const { return kdsdk::file_path::from_native(root_.native()); }

private:
    std::filesystem::path root_;
};

const preset_tree& tree()
{
    static const preset_tree t;
    return t;
}

void bare_walk(benchmark::State& state)
{
    const kdsdk::file_path root = tree().root();
    for (auto _ : state) {
        std::size_t files = 0;
        for (const kdsdk::directory_entry& e : kdsdk::directory{root, 1})
            files += e.kind == 0 ? 1 : 0;
        benchmark::DoNotOptimize(files);
    }
}

void catalogue_scan(benchmark::State& state)
{
    const kdsdk::file_path root = tree().root();
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<quorix::EffectEntry> entries;
        std::vector<std::string> paths;
        quorix::catalogue_builder builder(entries, paths);
        builder.add_preset_folder(root);
        found = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    if (found != static_cast<std::size_t>(preset_count))
        state.SkipWithError("the scan did not find every preset");
}

BENCHMARK(bare_walk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(catalogue_scan)->Unit(benchmark::kMillisecond)->UseRealTime();

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const
    {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    tree();  // built once, before any timing
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double walk = reporter.time("bare_walk");
    const double scan = reporter.time("catalogue_scan");
    if (walk > 0 && scan > 0)
        std::printf("ratio catalogue scan / bare walk (%d presets): %.2f\n", preset_count, scan / walk);
    benchmark::Shutdown();
    return 0;
}
