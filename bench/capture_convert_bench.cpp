// The frame capture's conversion of a 3840 x 2160 frame of each bit depth on the pool,
// against a memcpy of the same source bytes on the same pool's threads, sliced the same way.
// Timed in pairs (bench_pairs.h); the goal is a ratio (conversion / memcpy) of 1.2 or less.
//   quorix_capture_convert_bench [--repetitions=N] [--workers=N]   (default: the plug-in's
//                                                   pool, one worker per hardware thread)
// The output of every conversion is checked against the float-image steps once, untimed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/thread_pool.h"
#include "plugin/core/pixel_convert.h"

namespace {

constexpr int width = 3840;
constexpr int height = 2160;

struct frame_buffers {
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> copy;
    std::vector<std::uint8_t> out;
    quorix::frame_pixels view;
};

frame_buffers make_frame(int bytes_per_channel) {
    frame_buffers f;
    f.view.width = width;
    f.view.height = height;
    f.view.bytes_per_channel = bytes_per_channel;
    // The host pads its rows; 64 bytes more than the pixels need.
    f.view.row_bytes = static_cast<std::size_t>(width) * f.view.pixel_bytes() + 64;
    f.source.resize(f.view.row_bytes * height);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i + bytes_per_channel <= f.source.size(); i += bytes_per_channel) {
        seed = seed * 1664525u + 1013904223u;
        if (bytes_per_channel == 1) {
            f.source[i] = static_cast<std::uint8_t>(seed >> 24);
        } else if (bytes_per_channel == 2) {
            const std::uint16_t v = static_cast<std::uint16_t>((seed >> 16) % 32769);
            std::memcpy(&f.source[i], &v, 2);
        } else {
            const float v = static_cast<float>(seed >> 8) / 16777216.0f * 1.2f - 0.1f;
            std::memcpy(&f.source[i], &v, 4);
        }
    }
    f.view.data = f.source.data();
    f.copy.resize(f.source.size());
    f.out.resize(static_cast<std::size_t>(width) * height * 4);
    return f;
}

void convert(frame_buffers& f, kdsdk::thread_pool& pool) {
    quorix::convert_frame(f.view, f.out.data(), static_cast<std::size_t>(width) * 4, pool);
    benchmark::ClobberMemory();
}

// For comparison: 16 bits through the table alone, four look-ups a pixel (what the capture
// uses only for the last pixels of a row). The same bytes; checked like the others.
void convert_by_table(frame_buffers& f, kdsdk::thread_pool& pool) {
    const std::uint8_t* table = quorix::sixteen_bit_bytes().data();
    quorix::for_each_row_slice(pool, height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* s = f.source.data() + static_cast<std::size_t>(y) * f.view.row_bytes;
            std::uint8_t* d = f.out.data() + static_cast<std::size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, s += 8, d += 4) {
                std::uint64_t p;
                std::memcpy(&p, s, 8);
                const std::uint32_t q = table[p >> 48] | (table[(p >> 32) & 0xFFFFu] << 8) |
                                        (table[(p >> 16) & 0xFFFFu] << 16) | (table[p & 0xFFFFu] << 24);
                std::memcpy(d, &q, 4);
            }
        }
    });
    benchmark::ClobberMemory();
}

void copy_rows(frame_buffers& f, kdsdk::thread_pool& pool) {
    quorix::for_each_row_slice(pool, height, [&](int begin, int end) {
        const std::size_t from = static_cast<std::size_t>(begin) * f.view.row_bytes;
        const std::size_t to = static_cast<std::size_t>(end) * f.view.row_bytes;
        std::memcpy(f.copy.data() + from, f.source.data() + from, to - from);
    });
    benchmark::ClobberMemory();
}

template <typename Convert>
bool check(frame_buffers& f, kdsdk::thread_pool& pool, Convert&& convert) {
    convert(f, pool);
    std::vector<std::uint8_t> argb =
        quorix::float_image_to_8bit(quorix::convert_to_float(f.view, pool), width, height, pool);
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        if (f.out[i] != argb[i + 3] || f.out[i + 1] != argb[i + 2] || f.out[i + 2] != argb[i + 1] ||
            f.out[i + 3] != argb[i])
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 15);
    unsigned workers = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--workers=", 0) == 0) workers = static_cast<unsigned>(std::max(1, std::stoi(a.substr(10))));
    }
    std::optional<kdsdk::thread_pool> own_pool;
    if (workers) own_pool.emplace(workers);
    kdsdk::thread_pool& pool = own_pool ? *own_pool : kdsdk::thread_pool::instance();
    std::printf("capture conversion of %d x %d on %d workers; baseline: memcpy of the same source bytes\n", width,
                height, pool.worker_count());
    struct variant {
        int bpc;
        const char* name;
        void (*run)(frame_buffers&, kdsdk::thread_pool&);
    };
    const variant variants[] = {
        {1, "convert 8 bits / memcpy 33 MB", &convert},
        {2, "convert 16 bits / memcpy 66 MB", &convert},
        {4, "convert 32 bits / memcpy 133 MB", &convert},
        {2, "16 bits by the table alone / memcpy 66 MB", &convert_by_table},
    };
    for (const variant& v : variants) {
        frame_buffers f = make_frame(v.bpc);
        qx_bench::paired(
            v.name, v.run == &convert_by_table ? "for comparison" : "goal <= 1.2", reps, [](int) {},
            [&](int) {
                copy_rows(f, pool);
                return true;
            },
            [&](int) {
                v.run(f, pool);
                return true;
            },
            // The output of the warm-up round against the float-image steps; the timed rounds
            // write the same bytes again.
            [&](int rep, bool ours) { return rep != -1 || !ours || check(f, pool, v.run); });
    }
    pool.stop();
    return qx_bench::exit_code();
}
