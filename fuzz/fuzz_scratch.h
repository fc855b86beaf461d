#pragma once
// A private scratch folder per fuzzing process (on tmpfs where there is one), and the check that an unpack wrote
// nothing outside its destination.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qx_fuzz {

// tmpfs when the machine has it: the fuzzers write and remove files on every input, and on a
// disk that costs more than the code they exercise.
inline std::filesystem::path scratch_base() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

inline std::filesystem::path& scratch_root_storage() {
    static std::filesystem::path root;
    return root;
}

inline void remove_scratch_root() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_root_storage(), ec);
}

inline const std::filesystem::path& scratch_root() {
    static const bool made = [] {
        auto& p = scratch_root_storage();
        p = scratch_base() / ("qx-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        std::atexit(remove_scratch_root);
        return true;
    }();
    (void)made;
    return scratch_root_storage();
}

inline void write_file(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The destination sits two levels below the root, so that names climbing out of it would
// land inside the root, where they are seen.
inline std::filesystem::path fresh_destination() {
    const auto dest = scratch_root() / "a" / "b" / "dest";
    std::filesystem::remove_all(scratch_root() / "a");
    std::filesystem::create_directories(dest);
    return dest;
}

// Aborts (a finding) when anything but the destination chain and the allowed file exists.
inline void check_nothing_escaped(const std::string& allowed_file = "") {
    const auto& root = scratch_root();
    // The walk names every entry as root/...; cutting the root off as text spares the
    // canonical-path look-ups of std::filesystem::relative, the dearest part of an input.
    const std::size_t root_length = root.native().size() + 1;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = it->path().native().substr(root_length);
        if (rel == "a" || rel == "a/b" || rel == "a/b/dest" || rel.rfind("a/b/dest/", 0) == 0 ||
            (!allowed_file.empty() && rel == allowed_file))
            continue;
        std::fprintf(stderr, "unpack wrote outside its destination: %s\n", rel.c_str());
        std::abort();
    }
}

}  // namespace qx_fuzz
