// Building the catalogue's preset part from 10,000 preset files in nested folders, against a
// bare recursive readdir walk of the same tree that only counts the files, in the same run
// (goal: at most 2x). The SDK's own walk of the tree is measured against the same baseline,
// to show what the walk itself costs. POSIX only: the baseline is readdir.
//   quorix_catalogue_bench [--repetitions=N]

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/directory.h"
#include "plugin/core/effect_catalogue.h"

namespace {

constexpr int preset_count = 10'000;
constexpr int file_count = preset_count + 2 * preset_count / 10;  // a decoy and a text file per tenth

// 10 top folders, 10 sub-folders each, 2 levels below some of them; 100 presets per leaf,
// with a decoy of another case and a text file beside every tenth preset.
void make_tree(const qx_bench::fs::path& root) {
    int made = 0;
    for (int top = 0; top < 10; ++top) {
        for (int sub = 0; sub < 10; ++sub) {
            qx_bench::fs::path folder = root / ("Category " + std::to_string(top)) / ("Set " + std::to_string(sub));
            if (sub % 3 == 0) folder = folder / "deeper" / "and deeper";
            qx_bench::fs::create_directories(folder);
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

// Depth first, by the listing's own entry kinds: the least a walk of the tree can do.
int readdir_walk(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int files = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type == DT_DIR) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                files += readdir_walk(folder + "/" + e->d_name);
        } else {
            ++files;
        }
    }
    ::closedir(dir);
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 15);
    qx_bench::scratch folder("catalogue");
    const qx_bench::fs::path root = folder.at("presets");
    make_tree(root);
    const kdsdk::file_path kd_root = kdsdk::file_path::from_native(root.native());

    const auto bare = [&](int) { return readdir_walk(root.string()) == file_count; };
    const auto scan = [&](int) {
        std::vector<quorix::EffectEntry> entries;
        std::vector<std::string> paths;
        quorix::catalogue_builder builder(entries, paths);
        builder.add_preset_folder(kd_root);
        return entries.size() == static_cast<std::size_t>(preset_count) && paths.size() == entries.size();
    };
    const auto sdk_walk = [&](int) {
        int files = 0;
        for (const kdsdk::directory_entry& e : kdsdk::directory{kd_root, 1}) files += e.kind == 0 ? 1 : 0;
        return files == file_count;
    };
    const auto nothing = [](int) {};
    qx_bench::paired("catalogue scan / readdir walk", "goal <= 2", reps, nothing, bare, scan);
    qx_bench::paired("SDK directory walk / readdir walk", "the walk alone", reps, nothing, bare, sdk_walk);
    return qx_bench::exit_code();
}
