// Blob cache and thread pool against their baselines, measured in the same run; the ratios
// are printed after the table.
//   cache get of a 20 KB value   vs  a plain memcpy of 20 KB out of a mapped file
//   pool run of a memory-bound job  vs  the same loop on one thread

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kdsdk/blob_cache.h"
#include "kdsdk/mapped_file.h"
#include "kdsdk/thread_pool.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t value_size = 20 * 1024;
constexpr std::size_t pool_items = 32u << 20;  // 128 MiB in, 128 MiB out

struct cache_fixture {
    fs::path folder = fs::temp_directory_path() / "qx_cache_bench";
    fs::path data = folder / "effects_cache";
    kdsdk::blob_cache cache;

    cache_fixture() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        cache.open(kdsdk::file_path(data.string()));
        std::vector<std::uint8_t> value(value_size);
        for (std::size_t i = 0; i < value.size(); ++i) {
            value[i] = static_cast<std::uint8_t>(i * 31);
        }
        // A few neighbours so the look-up is not alone in its table.
        for (int i = 0; i < 200; ++i) {
            cache.put("gallery/neighbour_" + std::to_string(i) + ".png", value.data(), value.size());
        }
        cache.put("gallery/capture.png", value.data(), value.size());
    }
    ~cache_fixture() {
        cache.close();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

cache_fixture& fixture() {
    static cache_fixture f;
    return f;
}

void cache_get_20k(benchmark::State& state) {
    kdsdk::blob_cache& cache = fixture().cache;
    for (auto _ : state) {
        std::vector<std::uint8_t> v = cache.get("gallery/capture.png");
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * value_size));
}

void mapped_memcpy_20k(benchmark::State& state) {
    cache_fixture& f = fixture();
    kdsdk::mapped_file file(kdsdk::file_path(f.data.string()), false);
    if (file.base() == nullptr) {
        state.SkipWithError("data file did not map");
        return;
    }
    std::vector<std::uint8_t> out(value_size);
    for (auto _ : state) {
        std::memcpy(out.data(), file.base() + 4096, value_size);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * value_size));
}

std::vector<std::uint32_t>& source() {
    static std::vector<std::uint32_t> v(pool_items, 7);
    return v;
}
std::vector<std::uint32_t>& target() {
    static std::vector<std::uint32_t> v(pool_items, 0);
    return v;
}

void transform(int begin, int end) {
    const std::uint32_t* in = source().data();
    std::uint32_t* out = target().data();
    for (int i = begin; i < end; ++i) {
        out[i] = in[i] * 3u + 1u;
    }
}

void one_thread_job(benchmark::State& state) {
    for (auto _ : state) {
        transform(0, static_cast<int>(pool_items));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pool_items * 8));
}

void pool_run_job(benchmark::State& state) {
    kdsdk::thread_pool& pool = kdsdk::thread_pool::instance();
    pool.set_job(static_cast<int>(pool_items),
                 [](const kdsdk::thread_worker_data& d) { transform(d.begin, d.end); });
    for (auto _ : state) {
        pool.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pool_items * 8));
    state.counters["workers"] = pool.worker_count();
}

BENCHMARK(mapped_memcpy_20k);
BENCHMARK(cache_get_20k);
BENCHMARK(one_thread_job)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pool_run_job)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration so the ratios can be printed at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.time("mapped_memcpy_20k");
    const double get = reporter.time("cache_get_20k");
    const double one = reporter.time("one_thread_job");
    const double pool = reporter.time("pool_run_job");
    if (copy > 0 && get > 0) {
        std::printf("ratio cache get / mapped memcpy (20 KB): %.2f\n", get / copy);
    }
    if (one > 0 && pool > 0) {
        std::printf("ratio one thread / pool run (memory-bound, %d workers): %.2f\n",
                    kdsdk::thread_pool::instance().worker_count(), one / pool);
    }
    kdsdk::thread_pool::instance().stop();
    benchmark::Shutdown();
    return 0;
}
