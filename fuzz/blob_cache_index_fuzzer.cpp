// Hostile index files for the blob cache: whatever the index holds, the cache must neither
// crash nor read or write outside its files, and what it writes itself must load again.
// The input is the index file; the data file beside it is a fixed 64 KiB.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "kdsdk/blob_cache.h"

namespace {

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size != 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
}

// A plain buffer, not a std::string: the clean-up runs at exit, after static objects made
// during the first input may already be gone.
char folder_name[512];
char data_name[sizeof folder_name + 16];
char index_name[sizeof data_name + 8];

void remove_folder() {
    std::remove(index_name);
    std::remove(data_name);
    ::rmdir(folder_name);
}

void make_folder() {
    std::snprintf(folder_name, sizeof folder_name, "%s/qx_blob_fuzz_XXXXXX", qx_fuzz::scratch_base().c_str());
    if (::mkdtemp(folder_name) == nullptr) {
        std::abort();
    }
    std::snprintf(data_name, sizeof data_name, "%s/effects_cache", folder_name);
    std::snprintf(index_name, sizeof index_name, "%s.header", data_name);
    std::atexit(remove_folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = (make_folder(), true);
    (void)made;
    const std::string data_path = data_name;
    static const std::vector<std::uint8_t> values(64 * 1024, 0x5a);
    write_file(index_name, data, size);
    write_file(data_path, values.data(), values.size());

    const std::vector<std::uint8_t> mine(300, 0xc3);
    bool stored = false;
    {
        kdsdk::blob_cache cache;
        cache.open(kdsdk::file_path(data_path));
        // Keys the seed corpus stores, so loaded entries get read, replaced and evicted.
        for (const char* key : {"one", "two", "three"}) {
            const std::vector<std::uint8_t> got = cache.get(key);
            if (got.size() > values.size()) {
                std::abort();
            }
        }
        cache.put("one", mine.data(), 100);
        stored = cache.put("mine", mine.data(), mine.size());
        cache.get("two");
    }
    // The index as this cache left it must load as it is and still hold the last value.
    kdsdk::blob_cache again;
    again.open(kdsdk::file_path(data_path));
    if (stored && again.get("mine") != mine) {
        std::abort();
    }
    return 0;
}
