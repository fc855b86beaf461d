/*
 * Builds packages in memory and reads a package's table back into plain structs.
 * fixture_package::add_file compresses the content and records its size; build then writes the
 * folder names, the file table and the packed streams in one run, and parse_package walks the same
 * order up to the end of the table. The optional packed and offset fields replace the computed
 * values, so a test can make a table that disagrees with its data.
 */
#pragma once
// Hand-made packages for the container tests: the layout is built here byte by byte, with
// zlib called directly, so the tests do not trust the packer to check the unpacker.

#include <zlib.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kdsdk/kdpacker.h"
#include "kdsdk/tests/support/scratch_folder.h"

namespace kdsdk::kdpacker {
// Failed checks show the number, as the callers' messages do.
inline void PrintTo(result r, std::ostream* out) { *out << static_cast<int>(r); }
}  // namespace kdsdk::kdpacker

namespace qx_test {

inline bytes deflate9(const bytes& in) {
    // compressBound gives the worst case, so the buffer is large enough for data that does not
    // shrink. compress2 then sets size to the real length, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    bytes out(size);
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9);
    out.resize(size);
    return out;
}

struct fixture_file {
    std::string name;
    bytes stream;                         // the packed bytes
    std::uint32_t size = 0;               // recorded uncompressed size
    std::optional<std::uint32_t> packed;  // recorded packed size; default stream.size()
    std::optional<std::uint32_t> offset;  // recorded data offset; default where it lands
    std::int64_t creation_time = 1477932614;
    std::int64_t modification_time = 1477932614;
};

struct fixture_package {
    std::vector<std::string> folders;
    std::vector<fixture_file> files;

    // The reference points into the files vector, and the next add_file may move its elements.
    // Change the recorded fields before adding another file.
    fixture_file& add_file(std::string name, const bytes& content) {
        fixture_file f;
        f.name = std::move(name);
        f.stream = deflate9(content);
        f.size = static_cast<std::uint32_t>(content.size());
        files.push_back(std::move(f));
        return files.back();
    }

    bytes build() const {
        bytes out;
        put32(out, 0x1A5E646B);
        put32(out, static_cast<std::uint32_t>(folders.size()));
        for (const std::string& name : folders) {
            put32(out, static_cast<std::uint32_t>(name.size()));
            append(out, name);
        }
        put32(out, static_cast<std::uint32_t>(files.size()));
        std::size_t header = out.size();
        // Offsets count from the start of the package, so the table's full length must be known
        // before its first entry is written. Each entry takes 32 bytes plus the name: four 32-bit
        // numbers and two 64-bit times. With no folders and one file named "a" the first stream
        // lands at 12 + 33 = 45.
        for (const fixture_file& f : files) header += 32 + f.name.size();
        std::size_t at = header;
        for (const fixture_file& f : files) {
            put32(out, static_cast<std::uint32_t>(f.name.size()));
            append(out, f.name);
            put32(out, f.size);
            put32(out, f.packed.value_or(static_cast<std::uint32_t>(f.stream.size())));
            put32(out, f.offset.value_or(static_cast<std::uint32_t>(at)));
            put64(out, f.creation_time);
            put64(out, f.modification_time);
            // Advances by the real stream length even where packed or offset is overridden, so the
            // other files' offsets stay right.
            at += f.stream.size();
        }
        for (const fixture_file& f : files) append(out, f.stream);
        return out;
    }
};

// The table of a package, read back for checks.
struct parsed_package {
    std::vector<std::string> folders;
    struct file {
        std::string name;
        std::uint32_t size, packed, offset;
        std::int64_t creation_time, modification_time;
    };
    std::vector<file> files;
    // Set only after the whole table has been read; on false the lists hold just the entries read
    // before the failure.
    bool ok = false;
};

inline parsed_package parse_package(const bytes& b) {
    parsed_package p;
    std::size_t at = 0;
    auto u32 = [&](std::uint32_t& v) {
        // at moves only after a check like this one, so it never passes b.size() and the
        // subtraction cannot wrap.
        if (b.size() - at < 4) return false;
        // Lowest byte first. The top byte is widened before the shift because a value of 0x80 or
        // more would not fit an int.
        v = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto i64 = [&](std::int64_t& v) {
        std::uint32_t lo, hi;
        if (!u32(lo) || !u32(hi)) return false;
        v = static_cast<std::int64_t>(std::uint64_t{hi} << 32 | lo);
        return true;
    };
    auto name = [&](std::string& s) {
        std::uint32_t n;
        if (!u32(n) || b.size() - at < n) return false;
        s.assign(b.begin() + at, b.begin() + at + n);
        at += n;
        return true;
    };
    std::uint32_t magic, count;
    if (!u32(magic) || magic != 0x1A5E646B || !u32(count)) return p;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string s;
        if (!name(s)) return p;
        p.folders.push_back(s);
    }
    if (!u32(count)) return p;
    for (std::uint32_t i = 0; i < count; ++i) {
        parsed_package::file f;
        if (!name(f.name) || !u32(f.size) || !u32(f.packed) || !u32(f.offset) || !i64(f.creation_time) ||
            !i64(f.modification_time))
            return p;
        p.files.push_back(f);
    }
    p.ok = true;
    return p;
}

}  // namespace qx_test
