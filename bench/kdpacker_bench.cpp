// Package container speed as a ratio against raw zlib on the same bytes in the same run:
// pack against deflate at level 9 of every file's bytes already in memory, unpack (from a
// file and from memory) against inflating the same streams. Run:
//   kdpacker_bench --benchmark_counters_tabular=true
// The counter "x_zlib" is the container's time divided by raw zlib's.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kdsdk/kdpacker.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;
using clock_type = std::chrono::steady_clock;

kdsdk::file_path kd(const fs::path& p) { return kdsdk::file_path(p.native()); }

struct corpus {
    fs::path root;
    std::vector<bytes> contents;
    std::vector<bytes> streams;
    bytes package;
    std::size_t raw_bytes = 0;

    corpus() {
        root = fs::temp_directory_path() / ("qx-bench-" + std::to_string(std::random_device{}()));
        std::mt19937 gen(42);
        const char* words[] = {"effect ", "Gaussian Blur ", "preset ", "layer ", "shortcut ", "\r\n"};
        // A settings-export-like mix: text lists, small binaries, a large compressible file
        // and incompressible bytes.
        for (int i = 0; i < 24; ++i) {
            bytes b;
            const int kind = i % 4;
            const std::size_t n = kind == 0 ? 300 + 700 * i : kind == 1 ? 20000 + 4000 * i
                                : kind == 2 ? 400000 : 150000;
            b.reserve(n);
            while (b.size() < n) {
                if (kind == 3) {
                    b.push_back(static_cast<std::uint8_t>(gen()));
                } else if (kind == 2) {
                    b.push_back(static_cast<std::uint8_t>((b.size() / 64) % 7));
                } else {
                    const std::string w = words[gen() % 6];
                    b.insert(b.end(), w.begin(), w.end());
                }
            }
            b.resize(n);
            const fs::path p = root / ("sub" + std::to_string(i % 3)) / ("file" + std::to_string(i));
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
            raw_bytes += b.size();
            streams.push_back(deflate9(b));
            contents.push_back(std::move(b));
        }
        kdsdk::kdpacker::pack_files(kd(root), kd(root.parent_path() / (root.filename().string() + ".qxs")));
        std::ifstream in(package_path(), std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~corpus() {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove(package_path(), ec);
        fs::remove_all(root.string() + ".out", ec);
    }
    fs::path package_path() const { return root.parent_path() / (root.filename().string() + ".qxs"); }
    fs::path output_path() const { return root.string() + ".out"; }

    static bytes deflate9(const bytes& in) {
        uLongf size = compressBound(static_cast<uLong>(in.size()));
        bytes out(size);
        compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9);
        out.resize(size);
        return out;
    }
    double zlib_deflate_seconds() const {
        const auto start = clock_type::now();
        for (const bytes& b : contents) benchmark::DoNotOptimize(deflate9(b));
        return std::chrono::duration<double>(clock_type::now() - start).count();
    }
    double zlib_inflate_seconds() const {
        bytes out;
        const auto start = clock_type::now();
        for (std::size_t i = 0; i < streams.size(); ++i) {
            out.resize(contents[i].size());
            uLongf size = static_cast<uLongf>(out.size());
            uncompress(out.data(), &size, streams[i].data(), static_cast<uLong>(streams[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
        return std::chrono::duration<double>(clock_type::now() - start).count();
    }
};

corpus& shared_corpus() {
    static corpus c;
    return c;
}

template <typename Body>
void against_zlib(benchmark::State& state, Body body, double (corpus::*baseline)() const) {
    corpus& c = shared_corpus();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = clock_type::now();
        if (body(c) != 0) state.SkipWithError("the container failed");
        const double t = std::chrono::duration<double>(clock_type::now() - start).count();
        state.SetIterationTime(t);
        ours += t;
        theirs += (c.*baseline)();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw_bytes));
    state.counters["x_zlib"] = ours / theirs;
}

void pack(benchmark::State& state) {
    against_zlib(
        state,
        [](corpus& c) { return kdsdk::kdpacker::pack_files(kd(c.root), kd(c.package_path())); },
        &corpus::zlib_deflate_seconds);
}

void unpack_file(benchmark::State& state) {
    against_zlib(
        state,
        [](corpus& c) {
            fs::create_directories(c.output_path());
            return kdsdk::kdpacker::unpack_files(kd(c.package_path()), kd(c.output_path()));
        },
        &corpus::zlib_inflate_seconds);
}

void unpack_memory(benchmark::State& state) {
    against_zlib(
        state,
        [](corpus& c) {
            fs::create_directories(c.output_path());
            return kdsdk::kdpacker::unpack_files(c.package.data(), c.package.size(), kd(c.output_path()));
        },
        &corpus::zlib_inflate_seconds);
}

}  // namespace

BENCHMARK(pack)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(unpack_file)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(unpack_memory)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
