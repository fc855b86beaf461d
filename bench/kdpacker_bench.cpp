// The package container against plain zlib and plain file writes doing the same work, in
// the same run, on a settings-export-like mix of 24 files in 3 folders:
//   pack           against reading the same files, deflating each at level 9 and writing
//                  the streams one after another into one file;
//   unpack         (from the package file and from the package in memory) against inflating
//                  the same streams and writing the same files into a fresh folder, folders
//                  created as needed (goal: at most 1.1).
// Every round writes into a fresh folder of its own; the output is compared with the input
// after every round, untimed.
//   kdpacker_bench [--repetitions=N]

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/kdpacker.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

kdsdk::file_path kd(const fs::path& p) { return kdsdk::file_path(p.native()); }

bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_all(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bytes deflate9(const bytes& in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    bytes out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK) return {};
    out.resize(size);
    return out;
}

struct corpus {
    std::vector<std::string> names;  // relative, "/" separated
    std::vector<bytes> contents;
    std::vector<bytes> streams;

    explicit corpus(const fs::path& root) {
        std::mt19937 gen(42);
        const char* words[] = {"effect ", "Gaussian Blur ", "preset ", "layer ", "shortcut ", "\r\n"};
        // Text lists, small binaries, a large compressible file and incompressible bytes.
        for (int i = 0; i < 24; ++i) {
            bytes b;
            const int kind = i % 4;
            const std::size_t n = kind == 0   ? 300 + 700 * i
                                  : kind == 1 ? 20000 + 4000 * i
                                  : kind == 2 ? 400000
                                              : 150000;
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
            const std::string name = "sub" + std::to_string(i % 3) + "/file" + std::to_string(i);
            fs::create_directories((root / name).parent_path());
            write_all(root / name, b.data(), b.size());
            names.push_back(name);
            streams.push_back(deflate9(b));
            contents.push_back(std::move(b));
        }
    }

    bool matches(const fs::path& folder) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (read_all(folder / names[i]) != contents[i]) return false;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 15);
    qx_bench::scratch folder("kdpacker");
    const fs::path input = folder.at("input");
    const corpus c(input);
    const fs::path package = folder.at("settings.qxs");
    if (static_cast<int>(kdsdk::kdpacker::pack_files(kd(input), kd(package))) != 0) {
        std::printf("kdpacker: FAILED, the corpus did not pack\n");
        return 1;
    }
    const bytes package_bytes = read_all(package);

    int round = 0;
    fs::path output;
    // A fresh output folder for every round; the last one is removed first.
    const auto fresh_output = [&](int) {
        std::error_code ec;
        if (!output.empty()) fs::remove_all(output, ec);
        output = folder.at("out" + std::to_string(round++));
    };
    const auto matches_output = [&](int, bool) { return c.matches(output); };

    const fs::path joined = folder.at("streams.bin");
    const auto deflate_and_write = [&](int) {
        std::FILE* f = std::fopen(joined.string().c_str(), "wb");
        if (f == nullptr) return false;
        bool ok = true;
        for (const std::string& name : c.names) {
            const bytes stream = deflate9(read_all(input / name));
            ok = !stream.empty() && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size() && ok;
        }
        return std::fclose(f) == 0 && ok;
    };
    const auto pack = [&](int) { return static_cast<int>(kdsdk::kdpacker::pack_files(kd(input), kd(package))) == 0; };
    const auto pack_checks = [&](int, bool is_ours) {
        if (!is_ours) return fs::file_size(joined) > 0;
        const fs::path check = folder.at("pack_check");
        std::error_code ec;
        fs::remove_all(check, ec);
        fs::create_directories(check);
        return static_cast<int>(kdsdk::kdpacker::unpack_files(kd(package), kd(check))) == 0 && c.matches(check);
    };
    qx_bench::paired(
        "pack / deflate and write one file", "lower is better", reps, [](int) {}, deflate_and_write, pack, pack_checks);

    const auto inflate_and_write = [&](int) {
        fs::create_directories(output);
        bytes out;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const fs::path target = output / c.names[i];
            fs::create_directories(target.parent_path());
            out.resize(c.contents[i].size());
            uLongf size = static_cast<uLongf>(out.size());
            if (uncompress(out.data(), &size, c.streams[i].data(), static_cast<uLong>(c.streams[i].size())) != Z_OK ||
                size != out.size() || !write_all(target, out.data(), out.size()))
                return false;
        }
        return true;
    };
    const auto unpack_file = [&](int) {
        fs::create_directories(output);
        return static_cast<int>(kdsdk::kdpacker::unpack_files(kd(package), kd(output))) == 0;
    };
    const auto unpack_memory = [&](int) {
        fs::create_directories(output);
        return static_cast<int>(
                   kdsdk::kdpacker::unpack_files(package_bytes.data(), package_bytes.size(), kd(output))) == 0;
    };
    qx_bench::paired("unpack (file) / inflate and write the files", "goal <= 1.1", reps, fresh_output,
                     inflate_and_write, unpack_file, matches_output);
    qx_bench::paired("unpack (memory) / inflate and write the files", "goal <= 1.1", reps, fresh_output,
                     inflate_and_write, unpack_memory, matches_output);
    return qx_bench::exit_code();
}
