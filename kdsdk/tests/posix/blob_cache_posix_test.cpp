// A store cut off half-way, made real: the data file is cut short behind the cache's back,
// so copying the value's bytes into the mapping kills the process (SIGBUS) in the middle of
// the store, as a crash or a kill would.

#include "kdsdk/blob_cache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"

namespace {

using bytes = std::vector<std::uint8_t>;
constexpr std::size_t page = 8192;

bool put(kdsdk::blob_cache& cache, const std::string& key, const bytes& value) {
    return cache.put(key, value.data(), value.size());
}

TEST(BlobCacheCommit, StoreKilledBeforeItsBytesAreWrittenLeavesNoEntry) {
    qx_test::scratch_folder folder;
    const std::string data = folder.at("effects_cache").string();
    {
        kdsdk::blob_cache cache;
        cache.open(kdsdk::file_path(data));
        ASSERT_TRUE(put(cache, "a", bytes(page, 'a')));
        ASSERT_TRUE(put(cache, "k", bytes(page, 'k')));
        ASSERT_TRUE(put(cache, "z", bytes(page, 'z')));
        // Too large for the place "k" leaves: the new value goes after "z", past the cut.
        EXPECT_DEATH(
            {
                if (::truncate(data.c_str(), 3 * page) != 0) _exit(0);
                put(cache, "k", bytes(2 * page, 'n'));
                _exit(0);
            },
            "");
    }
    // The file gets its length back; what lay past the cut reads as zeros.
    ASSERT_EQ(::truncate(data.c_str(), kdsdk::blob_cache::initial_data_size), 0);
    kdsdk::blob_cache cache;
    cache.open(kdsdk::file_path(data));
    EXPECT_TRUE(cache.get("k").empty());  // neither the old value nor zeros under its key
    EXPECT_EQ(cache.get("a"), bytes(page, 'a'));
    EXPECT_EQ(cache.get("z"), bytes(page, 'z'));
}

}  // namespace
