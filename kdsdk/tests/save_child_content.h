#pragma once
// What the kill test's helper saves: two versions of a chunk file, each many records long so
// that a save takes a while and a kill lands inside it.

#include <cstdint>
#include <vector>

#include "kdsdk/chunk_file.h"

namespace qx_test {

inline constexpr int kill_records = 150;

inline bool save_chunk_version(const kdsdk::file_path& target, int version) {
    kdsdk::chunk_file f(target, kdsdk::chunk_file::write_mode);
    bool ok = true;
    for (int i = 0; i < kill_records; ++i) {
        const std::vector<std::uint8_t> value(48 + (i % 5), static_cast<std::uint8_t>(version * 31 + i));
        ok = f.write_chunk(static_cast<std::uint32_t>(i + 1), value.data(), value.size()) && ok;
    }
    const bool committed = f.commit();
    return ok && committed;
}

}  // namespace qx_test
