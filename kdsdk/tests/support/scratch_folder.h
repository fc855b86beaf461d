#pragma once
// A throw-away folder of the test's own below the system's temporary folder, removed with all
// it holds when the test ends, and whole-file reads and writes that do not go through the code
// under test.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kdsdk/file_path.h"

namespace qx_test {

using bytes = std::vector<std::uint8_t>;

// UTF-8 text as a path on every platform (a narrow string would be taken as the ANSI code
// page on Windows).
inline std::filesystem::path utf8_path(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}
inline std::string utf8_of(const std::filesystem::path& p) {
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

inline std::filesystem::path fs(const kdsdk::file_path& p) { return std::filesystem::path(p.native()); }
inline kdsdk::file_path kd(const std::filesystem::path& p) { return kdsdk::file_path(p.native()); }

class scratch_folder {
public:
    scratch_folder() {
        std::random_device rd;
        const auto tag = std::to_string(rd()) + "-" + std::to_string(rd());
        root_ = std::filesystem::temp_directory_path() / ("qx-scratch-" + tag);
        std::filesystem::create_directories(root_);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() {
        std::error_code ec;
        // remove_all removes links as links, so a test's link never costs its target.
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    // A path inside the folder; '/' in relative separates folders.
    std::filesystem::path at(std::string_view relative) const { return (root_ / utf8_path(relative)).make_preferred(); }
    kdsdk::file_path path(std::string_view relative) const { return kd(at(relative)); }
    std::filesystem::path folder(std::string_view relative) const {
        const auto p = at(relative);
        std::filesystem::create_directories(p);
        return p;
    }

private:
    std::filesystem::path root_;
};

inline bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& p, const bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The same for text held in a std::string; a write makes the file's folder when it is missing.
inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const std::filesystem::path& p, std::string_view text) {
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline bytes text_bytes(std::string_view s) { return bytes(s.begin(), s.end()); }

// Little-endian builders for hand-made fixtures.
inline void put32(bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put64(bytes& b, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void append(bytes& b, std::string_view more) { b.insert(b.end(), more.begin(), more.end()); }

// Every file and folder under root, relative, with '/' separators, sorted.
inline std::vector<std::string> tree(const std::filesystem::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        out.push_back(utf8_of(std::filesystem::relative(it->path(), root)) + (it->is_directory() ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace qx_test
