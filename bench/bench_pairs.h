#pragma once
// Paired timing for the benchmarks: every repetition times the baseline and the code under
// test back to back on the same input, alternating which goes first, so machine load that
// comes and goes touches both sides alike. Each side's round answers whether its output
// checked out; a round that did not fails the whole benchmark. The ratio (ours / baseline)
// of every repetition is kept, and the minimum, median and maximum are printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace qx_bench {

namespace fs = std::filesystem;

// A temporary folder of the benchmark's own, removed with everything in it at the end.
class scratch {
public:
    explicit scratch(const std::string& name) {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("qx-bench-" + name + "-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root_);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    fs::path at(const std::string& relative) const { return root_ / relative; }

private:
    fs::path root_;
};

// Repetitions from "--repetitions=N" on the command line, else the default given.
inline int repetitions(int argc, char** argv, int fallback) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) return std::max(1, std::atoi(argv[i] + 14));
    }
    return fallback;
}

struct spread {
    double min = 0, median = 0, max = 0;
};

inline spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    spread s;
    if (v.empty()) return s;
    s.min = v.front();
    s.max = v.back();
    const std::size_t n = v.size();
    s.median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

inline bool& failed() {
    static bool f = false;
    return f;
}

// Times `ours` against `baseline` over the given repetitions after one untimed warm-up round
// of each, and prints one line:
//   name: ours median T ms, baseline median T ms, ratio min / median / max (goal)
// `prepare` runs untimed before every round of either side (a fresh output folder, say);
// `verify` (repetition, true for ours) runs untimed after it, for checks too costly to fold
// into the round.
template <typename Prepare, typename Baseline, typename Ours, typename Verify>
spread paired(const char* name, const char* goal, int reps, Prepare prepare, Baseline baseline, Ours ours,
              Verify verify) {
    using clock_type = std::chrono::steady_clock;
    std::vector<double> ratios, ours_ms, base_ms;
    bool ok = true;
    const auto timed = [&](auto& body, bool is_ours, int rep, double& ms) {
        prepare(rep);
        const auto start = clock_type::now();
        const bool good = body(rep);
        ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        if (!good || !verify(rep, is_ours)) ok = false;
    };
    double ignored = 0;
    timed(baseline, false, -1, ignored);
    timed(ours, true, -1, ignored);
    for (int rep = 0; rep < reps && ok; ++rep) {
        double b = 0, o = 0;
        if (rep % 2 == 0) {
            timed(baseline, false, rep, b);
            timed(ours, true, rep, o);
        } else {
            timed(ours, true, rep, o);
            timed(baseline, false, rep, b);
        }
        base_ms.push_back(b);
        ours_ms.push_back(o);
        ratios.push_back(b > 0 ? o / b : 0);
    }
    if (!ok) {
        std::printf("%s: FAILED, an output did not check out\n", name);
        failed() = true;
        return {};
    }
    const spread r = spread_of(ratios);
    std::printf("%-44s ours %9.3f ms  baseline %9.3f ms  ratio min %.2f median %.2f max %.2f  (%s, %d reps)\n", name,
                spread_of(ours_ms).median, spread_of(base_ms).median, r.min, r.median, r.max, goal, reps);
    std::fflush(stdout);
    return r;
}

template <typename Prepare, typename Baseline, typename Ours>
spread paired(const char* name, const char* goal, int reps, Prepare prepare, Baseline baseline, Ours ours) {
    return paired(name, goal, reps, prepare, baseline, ours, [](int, bool) { return true; });
}

inline int exit_code() { return failed() ? 1 : 0; }

}  // namespace qx_bench
