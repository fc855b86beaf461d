// The palette's search over a 20,000-entry catalogue (200 favourites, 50 blacklisted), from the
// query to the two result vectors, against one bare std::string_view::find scan of the same
// lower-case names, timed in pairs (bench_pairs.h). A round runs the query a number of times
// so that it lasts a few milliseconds; every round's output is checked.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_pairs.h"
#include "bench/effect_names.h"
#include "kdsdk/text.h"
#include "plugin/palette/effect_search.h"

namespace {

constexpr int catalogue_size = 20'000;
constexpr int favourite_count = 200;
constexpr int blacklist_count = 50;
const char* const queries[] = {"b", "bl", "blur", "gaussian blur", "zz"};

struct bench_catalogue {
    std::vector<quorix::EffectEntry> effects = qx_bench::effect_like_catalogue(catalogue_size);
    std::vector<quorix::EffectListEntry> favourites;
    std::vector<quorix::EffectListEntry> blacklist;

    bench_catalogue() { qx_bench::pick_lists(effects, favourite_count, blacklist_count, favourites, blacklist); }
};

const bench_catalogue& catalogue() {
    static const bench_catalogue c;
    return c;
}

// Hits of one bare scan: the least a search of the names can do.
std::size_t bare_scan(const std::vector<quorix::EffectEntry>& effects, std::string_view query) {
    std::size_t hits = 0;
    for (const quorix::EffectEntry& e : effects)
        hits += std::string_view(e.lower_name).find(query) != std::string_view::npos;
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
            for (int i = 0; i < calls_per_round; ++i)
                search.search(query, c.effects, c.favourites, c.blacklist, results);
            return results.size() == listed;
        };
        const std::string name = "search \"" + std::string(q) + "\" (" + std::to_string(listed) + " results)";
        all.push_back(qx_bench::paired(
            name.c_str(), "goal 1.20", reps, [](int) {}, baseline, ours));
    }
    std::vector<double> medians;
    for (const qx_bench::spread& s : all) medians.push_back(s.median);
    const qx_bench::spread over = qx_bench::spread_of(medians);
    std::printf(
        "search / bare scan over %d entries, medians of the queries: min %.2f median %.2f max %.2f (goal 1.20)\n",
        catalogue_size, over.min, over.median, over.max);
    return qx_bench::exit_code();
}
