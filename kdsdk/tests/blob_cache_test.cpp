/*
 * Tests the blob cache through its public calls and through the two files it keeps: raw values in
 * a data file, and an index beside it made of a 24-byte header and 200-byte slots. Small helpers
 * decode an index byte by byte or build one by hand, so the tests pin the disk format without
 * using the cache's own code for it. The fixture gives the tests a scratch folder and the two
 * paths in it. Tests that check slots close the cache first and then read the index back. Eviction
 * tests start from a hand-written index whose limit is small enough for a few hundred bytes to
 * fill it.
 */
#include "kdsdk/blob_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kdsdk::blob_cache;
using bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t MiB = 1ull << 20;

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17. As 7 is odd, the bytes run through
// all 256 values before repeating, which exposes a shifted read, and two different seeds differ at
// every position.
bytes pattern(std::size_t size, std::uint8_t seed) {
    bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return out;
}

// The buffer is sized from the file beforehand. file_size throws when the file is missing, which
// fails the test at once.
bytes read_file(const fs::path& path) {
    bytes out(static_cast<std::size_t>(fs::file_size(path)));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return out;
}

void write_file(const fs::path& path, const bytes& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// Little-endian whatever the machine: the loop starts at the highest byte and shifts it up, so the
// bytes 10 27 (hex) followed by six zeros give 0x2710, or 10000. at() throws on an index that is
// too short instead of reading past it.
std::uint64_t get64(const bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    }
    return v;
}

// The inverse of get64: byte i takes bits 8 * i and up, lowest first.
void put64(bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// One index slot, decoded. last_used is a running count of uses kept as a double, while stored is
// a wall-clock time in microseconds; the two cannot be compared with each other.
struct slot_view {
    std::string key;
    std::uint64_t offset, size, slot;
    double last_used, stored;
    std::uint32_t in_use;
};

// Slot i starts at 24 + 200 * i, so slot 3 is at byte 624. The key fills the first 152 bytes and
// is read up to its zero terminator; the numbers follow in steps of 8. in_use is 32 bits wide,
// hence the mask, and the slot's last four bytes are ignored.
slot_view read_slot(const bytes& index, std::size_t i) {
    const std::size_t s = 24 + 200 * i;
    slot_view v;
    v.key = std::string(reinterpret_cast<const char*>(&index.at(s)));
    v.offset = get64(index, s + 152);
    v.size = get64(index, s + 160);
    v.last_used = std::bit_cast<double>(get64(index, s + 168));
    v.stored = std::bit_cast<double>(get64(index, s + 176));
    v.slot = get64(index, s + 184);
    v.in_use = static_cast<std::uint32_t>(get64(index, s + 192) & 0xffffffffu);
    return v;
}

// An index file written by hand, as another run of the program (or a damaged disk) left it.
struct index_image {
    bytes data;

    // Starts with all slots zeroed and so not in use. The defaults match what the cache itself
    // creates: 50 slots make 24 + 50 * 200 = 10024 bytes, with a limit of 500 MiB.
    explicit index_image(std::uint64_t slots = 50, std::uint64_t limit = 500 * MiB) : data(24 + 200 * slots, 0) {
        std::memcpy(data.data(), "KDMPC\0\0\0", 8);
        put64(data, 8, limit);
        put64(data, 16, slots);
    }
    // Clears the whole slot first, so a second call on the same slot leaves nothing of the first.
    // The key is cut at 148 bytes, which keeps a terminator within its 152-byte field. last_used
    // also serves as the stored time; its default is a whole number well below 2^53, where doubles
    // still count exactly.
    void set(std::size_t i, const std::string& key, std::uint64_t offset, std::uint64_t size,
             double last_used = 1.0e15) {
        const std::size_t s = 24 + 200 * i;
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(s), data.begin() + static_cast<std::ptrdiff_t>(s + 200),
                  0);
        std::memcpy(&data[s], key.data(), std::min<std::size_t>(key.size(), 148));
        put64(data, s + 152, offset);
        put64(data, s + 160, size);
        put64(data, s + 168, std::bit_cast<std::uint64_t>(last_used));
        put64(data, s + 176, std::bit_cast<std::uint64_t>(last_used));
        // A slot records its own number, and an index where that disagrees with the slot's
        // position is rejected as damaged.
        put64(data, s + 184, i);
        data[s + 192] = 1;
    }
};

// Names the cache's two files inside a scratch folder. No cache is opened here, so a test can put
// files in place beforehand.
class BlobCacheTest : public ::testing::Test {
protected:
    kdsdk::file_path data_path() const { return kdsdk::file_path(data_.string()); }
    void open(blob_cache& cache) const { cache.open(data_path()); }

    // A cache over hand-written files with a small data limit, so eviction needs few bytes.
    void write_small_cache(std::uint64_t limit) const {
        // The limit comes from the index header, not from the data file's size. The 64 KiB of data
        // exceed the limits used here, so the file need not grow while values come and go.
        write_file(index_, index_image(50, limit).data);
        write_file(data_, bytes(64 * 1024, 0));
    }

    static bool put(blob_cache& cache, const std::string& key, const bytes& value) {
        return cache.put(key, value.data(), value.size());
    }

    // The order of these members matters: they are initialized from top to bottom, and each path
    // is built from the one declared before it or from dir_.
    qx_test::scratch_folder scratch_;
    const fs::path dir_ = scratch_.root();
    const fs::path data_ = dir_ / "effects_cache";
    const fs::path index_ = dir_ / "effects_cache.header";
};

std::string digits(std::uint64_t v) { return std::to_string(v); }

// Fixed answers for known inputs. The hash is part of the keys on disk, so another result would
// make entries in existing files impossible to find.
TEST(BlobCacheKey, Fnv1a64) {
    EXPECT_EQ(kdsdk::fnv1a_64(""), 14695981039346656037ull);
    EXPECT_EQ(kdsdk::fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(kdsdk::fnv1a_64("foobar"), 0x85944171f73967e8ull);
}

// The hash follows the key's tail as decimal digits. Of a 200-byte key the first 200 - 128 = 72
// bytes are dropped, so two keys that differ only there share the tail and are told apart by the
// hash alone.
TEST(BlobCacheKey, StoredKeyIsTheLast128BytesAndTheHashOfAll) {
    EXPECT_EQ(blob_cache::stored_key("a"), "a" + digits(0xaf63dc4c8601ec8cull));
    const std::string exact(128, 'x');
    EXPECT_EQ(blob_cache::stored_key(exact), exact + digits(kdsdk::fnv1a_64(exact)));

    std::string long_key(200, 'k');
    for (std::size_t i = 0; i < long_key.size(); ++i) {
        long_key[i] = static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(blob_cache::stored_key(long_key), long_key.substr(72) + digits(kdsdk::fnv1a_64(long_key)));

    std::string other = long_key;
    other[3] = '#';  // differs only within the first 72 bytes
    EXPECT_NE(blob_cache::stored_key(other), blob_cache::stored_key(long_key));
    EXPECT_EQ(blob_cache::stored_key(other).substr(0, 128), long_key.substr(72));
}

TEST_F(BlobCacheTest, FirstPutCreatesBothFilesAndTheFirstSlot) {
    blob_cache cache;
    EXPECT_EQ(cache.state(), blob_cache::closed);
    open(cache);
    EXPECT_EQ(cache.state(), blob_cache::opened);
    EXPECT_FALSE(fs::exists(index_));  // mapped on first use only

    // Taken before the put, in the microseconds the index uses, as the lower bound for the stored
    // time; 60e6 below allows one minute for the test to run.
    const double before = static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    const bytes value = pattern(1000, 3);
    ASSERT_TRUE(put(cache, "C:/captures/one.png", value));
    EXPECT_EQ(cache.state(), blob_cache::ready);
    EXPECT_EQ(cache.get("C:/captures/one.png"), value);
    cache.close();
    EXPECT_EQ(cache.state(), blob_cache::closed);

    // 24 + 50 * 200 bytes of index, and a first data file of 5 MiB although the value needs 1000
    // bytes.
    EXPECT_EQ(fs::file_size(index_), 10024u);
    EXPECT_EQ(fs::file_size(data_), 5242880u);
    const bytes index = read_file(index_);
    EXPECT_EQ(std::memcmp(index.data(), "KDMPC\0\0\0", 8), 0);
    EXPECT_EQ(get64(index, 8), 524288000u);
    EXPECT_EQ(get64(index, 16), 50u);
    const slot_view s = read_slot(index, 0);
    EXPECT_EQ(s.key, blob_cache::stored_key("C:/captures/one.png"));
    EXPECT_EQ(s.offset, 0u);
    EXPECT_EQ(s.size, 1000u);
    EXPECT_EQ(s.slot, 0u);
    EXPECT_EQ(s.in_use, 1u);
    EXPECT_EQ(s.last_used, 2.0);  // the store was use 1, the read use 2
    EXPECT_GE(s.stored, before);
    EXPECT_LT(s.stored, before + 60e6);
    EXPECT_EQ(read_slot(index, 1).in_use, 0u);
    const bytes data = read_file(data_);
    EXPECT_TRUE(std::equal(value.begin(), value.end(), data.begin()));
}

// The first 50 puts fill the index, and the 51st makes it grow by ten slots to 24 + 60 * 200 =
// 12024 bytes. Values are packed without gaps, so key50 lies at 50 * 64 = 3200.
TEST_F(BlobCacheTest, FiftyOnePutsGrowTheIndexToSixtySlots) {
    blob_cache cache;
    open(cache);
    for (int i = 0; i < 51; ++i) {
        ASSERT_TRUE(put(cache, "key" + std::to_string(i), pattern(64, static_cast<std::uint8_t>(i))));
    }
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(cache.get("key" + std::to_string(i)), pattern(64, static_cast<std::uint8_t>(i)));
    }
    cache.close();
    EXPECT_EQ(fs::file_size(index_), 12024u);
    const bytes index = read_file(index_);
    EXPECT_EQ(get64(index, 16), 60u);
    EXPECT_EQ(read_slot(index, 50).key, blob_cache::stored_key("key50"));
    EXPECT_EQ(read_slot(index, 50).offset, 50u * 64u);
    EXPECT_EQ(read_slot(index, 51).in_use, 0u);
}

// The file starts at 5 MiB and grows by 10 MiB until the end of the new value fits. An end at 6
// MiB gives 15 and one at 16 gives 25; an end at 39 takes two steps at once, as 35 would still be
// too small.
TEST_F(BlobCacheTest, DataFileGrowsInTenMebibyteSteps) {
    struct step {
        std::uint64_t size;
        std::uint64_t file_after;
    };
    // Values are placed back to back: 3, 6, 16 and 39 MiB end points.
    const step steps[] = {{3 * MiB, 5 * MiB}, {3 * MiB, 15 * MiB}, {10 * MiB, 25 * MiB}, {23 * MiB, 45 * MiB}};
    blob_cache cache;
    open(cache);
    std::uint8_t seed = 1;
    for (const step& s : steps) {
        ASSERT_TRUE(put(cache, "value" + std::to_string(seed), pattern(s.size, seed)));
        EXPECT_EQ(fs::file_size(data_), s.file_after) << "after value " << int(seed);
        ++seed;
    }
    // value2 was stored before the later growth, so this also shows that growing the file keeps
    // what it held.
    EXPECT_EQ(cache.get("value2"), pattern(3 * MiB, 2));
    EXPECT_EQ(cache.get("value4"), pattern(23 * MiB, 4));
}

// Three values of 300 bytes fit under the limit of 1000; a fourth would make 1200, so each further
// put has to evict one.
TEST_F(BlobCacheTest, EvictsWhatWasUsedLongestAgo) {
    write_small_cache(1000);
    blob_cache cache;
    open(cache);
    ASSERT_TRUE(put(cache, "a", pattern(300, 1)));
    ASSERT_TRUE(put(cache, "b", pattern(300, 2)));
    ASSERT_TRUE(put(cache, "c", pattern(300, 3)));
    EXPECT_EQ(cache.get("a"), pattern(300, 1));     // a is now the most recent
    ASSERT_TRUE(put(cache, "d", pattern(300, 4)));  // needs room: b goes, d takes its place
    EXPECT_TRUE(cache.get("b").empty());
    ASSERT_TRUE(put(cache, "e", pattern(300, 5)));  // c is the oldest now
    EXPECT_TRUE(cache.get("c").empty());
    EXPECT_EQ(cache.get("a"), pattern(300, 1));
    EXPECT_EQ(cache.get("d"), pattern(300, 4));
    EXPECT_EQ(cache.get("e"), pattern(300, 5));
    cache.close();
    const bytes index = read_file(index_);
    // The slot is chosen before evicting; values go into the first gap that fits.
    EXPECT_EQ(read_slot(index, 3).key, blob_cache::stored_key("d"));
    EXPECT_EQ(read_slot(index, 3).offset, 300u);
    // e was put after b had left slot 1, so that was the first free slot. Evicting c then freed
    // slot 2 and the bytes from 600, where e's value went.
    EXPECT_EQ(read_slot(index, 1).key, blob_cache::stored_key("e"));
    EXPECT_EQ(read_slot(index, 1).offset, 600u);
    EXPECT_EQ(read_slot(index, 2).in_use, 0u);
}

// The size check has to come before eviction: a value of 1001 bytes could not fit even in an empty
// cache, so emptying it would lose a and b for nothing.
TEST_F(BlobCacheTest, ValueLargerThanTheLimitIsRefusedWithoutEvicting) {
    write_small_cache(1000);
    blob_cache cache;
    open(cache);
    ASSERT_TRUE(put(cache, "a", pattern(300, 1)));
    ASSERT_TRUE(put(cache, "b", pattern(300, 2)));
    EXPECT_FALSE(put(cache, "huge", pattern(1001, 9)));
    EXPECT_TRUE(cache.get("huge").empty());
    EXPECT_EQ(cache.get("a"), pattern(300, 1));
    EXPECT_EQ(cache.get("b"), pattern(300, 2));
    // Replacing with a value that cannot be stored leaves no stale value behind.
    EXPECT_FALSE(put(cache, "a", pattern(1001, 9)));
    EXPECT_TRUE(cache.get("a").empty());
    // A value of exactly the limit fits once everything else is gone.
    ASSERT_TRUE(put(cache, "full", pattern(1000, 7)));
    EXPECT_TRUE(cache.get("b").empty());
    EXPECT_EQ(cache.get("full"), pattern(1000, 7));
}

// a, b and c lie at 0, 100 and 200. The new b needs 200 bytes, finds its old gap of 100 too small
// and goes to 300; d then fits exactly into the gap at 100.
TEST_F(BlobCacheTest, ReplacingFreesTheOldPlaceForTheNextValue) {
    blob_cache cache;
    open(cache);
    ASSERT_TRUE(put(cache, "a", pattern(100, 1)));
    ASSERT_TRUE(put(cache, "b", pattern(100, 2)));
    ASSERT_TRUE(put(cache, "c", pattern(100, 3)));
    ASSERT_TRUE(put(cache, "b", pattern(200, 4)));  // too big for its old gap: goes last
    ASSERT_TRUE(put(cache, "d", pattern(100, 5)));  // fills the gap b left
    EXPECT_EQ(cache.get("b"), pattern(200, 4));
    EXPECT_EQ(cache.get("d"), pattern(100, 5));
    EXPECT_EQ(cache.get("c"), pattern(100, 3));
    cache.close();
    const bytes index = read_file(index_);
    // Replacing moves the value in the data file, while the entry is found in slot 1 again.
    EXPECT_EQ(read_slot(index, 1).key, blob_cache::stored_key("b"));
    EXPECT_EQ(read_slot(index, 1).offset, 300u);
    EXPECT_EQ(read_slot(index, 3).key, blob_cache::stored_key("d"));
    EXPECT_EQ(read_slot(index, 3).offset, 100u);
}

// The first run counts uses a 1, b 2, c 3 and a 4; reading c after the reopen must count as 5. If
// counting began again at 1, c would look oldest and be evicted in place of b.
TEST_F(BlobCacheTest, ReopenKeepsValuesAndTheirRecency) {
    write_small_cache(1000);
    {
        blob_cache cache;
        open(cache);
        for (const char* key : {"a", "b", "c"}) {
            ASSERT_TRUE(put(cache, key, pattern(300, static_cast<std::uint8_t>(key[0]))));
        }
        EXPECT_FALSE(cache.get("a").empty());
    }  // destroyed, not cleared: the files stay
    blob_cache cache;
    open(cache);
    EXPECT_EQ(cache.get("c"), pattern(300, 'c'));
    // Uses across both runs, oldest first: b, a, c. b is the one to go.
    ASSERT_TRUE(put(cache, "d", pattern(300, 'd')));
    EXPECT_TRUE(cache.get("b").empty());
    EXPECT_EQ(cache.get("a"), pattern(300, 'a'));
    EXPECT_EQ(cache.get("d"), pattern(300, 'd'));
}

// A read with no put after it must still reach the file: last_used rises, while the stored time
// stays as the put left it.
TEST_F(BlobCacheTest, GetRecordsTheReadInTheIndex) {
    blob_cache cache;
    open(cache);
    ASSERT_TRUE(put(cache, "k", pattern(10, 1)));
    cache.close();
    const slot_view before = read_slot(read_file(index_), 0);
    open(cache);
    ASSERT_FALSE(cache.get("k").empty());
    cache.close();
    const slot_view after = read_slot(read_file(index_), 0);
    EXPECT_GT(after.last_used, before.last_used);
    EXPECT_EQ(after.stored, before.stored);
}

// The largest count on disk is 1.7e15 + 5, so reading old makes it + 6 and storing next makes it +
// 7. That leaves newer, at 1.7e15, with the smallest count, and it is evicted even though old had
// the smallest one on disk.
TEST_F(BlobCacheTest, UseCounterContinuesFromTheLargestValueOnDisk) {
    // Written by a build that kept wall-clock microseconds in the last-used field.
    index_image image(50, 1000);
    image.set(0, blob_cache::stored_key("old"), 0, 300, 1.6e15);
    image.set(1, blob_cache::stored_key("newer"), 300, 300, 1.7e15);
    image.set(2, blob_cache::stored_key("newest"), 600, 300, 1.7e15 + 5);
    write_file(index_, image.data);
    write_file(data_, bytes(64 * 1024, 0));
    blob_cache cache;
    open(cache);
    ASSERT_FALSE(cache.get("old").empty());
    ASSERT_TRUE(put(cache, "next", pattern(300, 1)));  // room for it: "newer" was used longest ago
    EXPECT_TRUE(cache.get("newer").empty());
    cache.close();
    const bytes index = read_file(index_);
    EXPECT_EQ(read_slot(index, 0).last_used, 1.7e15 + 6);
    EXPECT_EQ(read_slot(index, 1).in_use, 0u);
    // Slots 0 to 2 were still taken when the slot was chosen, so next is in slot 3 and not in the
    // one newer gave up.
    EXPECT_EQ(read_slot(index, 3).key, blob_cache::stored_key("next"));
    EXPECT_EQ(read_slot(index, 3).last_used, 1.7e15 + 7);
    EXPECT_EQ(read_slot(index, 2).last_used, 1.7e15 + 5);
}

// The puts are uses 1 to 3 and the reads 4 to 8, so the last uses are b 6, a 7 and c 8. Times from
// a coarse clock could be equal here and would not settle which goes first.
TEST_F(BlobCacheTest, RecencyFollowsUsesInQuickSuccession) {
    // No clock between the uses: their order alone decides.
    write_small_cache(1000);
    blob_cache cache;
    open(cache);
    for (const char* key : {"a", "b", "c"}) {
        ASSERT_TRUE(put(cache, key, pattern(300, static_cast<std::uint8_t>(key[0]))));
    }
    for (const char* key : {"c", "a", "b", "a", "c"}) {
        ASSERT_FALSE(cache.get(key).empty()) << key;
    }
    ASSERT_TRUE(put(cache, "d", pattern(300, 'd')));
    EXPECT_TRUE(cache.get("b").empty());
    for (const char* key : {"a", "c", "d"}) {
        EXPECT_EQ(cache.get(key), pattern(300, static_cast<std::uint8_t>(key[0]))) << key;
    }
}

TEST_F(BlobCacheTest, ManyStoresUnderALimitKeepEveryValueWholeAcrossReopening) {
    // Values of many sizes, replaced and evicted at random: whatever the cache still answers
    // is the last value stored under that key, the value just stored is always there, and
    // the index it leaves checks out (values sharing bytes would make it start over).
    write_file(index_, index_image(50, 40000).data);
    write_file(data_, bytes(64 * 1024, 0));
    // The fixed seed makes each run do the same steps, so a failure can be repeated.
    std::mt19937 random(7);
    std::map<std::string, bytes> last;
    blob_cache cache;
    open(cache);
    for (int i = 0; i < 3000; ++i) {
        // 60 keys compete for 50 slots, and at about 2000 bytes a value they would need some
        // 120000 bytes against a limit of 40000, so eviction goes on throughout. No value exceeds
        // 4000 bytes, so every put must succeed.
        const std::string key = "k" + std::to_string(random() % 60);
        const bytes value = pattern(1 + random() % 4000, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(put(cache, key, value)) << i;
        last[key] = value;
        ASSERT_EQ(cache.get(key), value) << i;
        const std::string other = "k" + std::to_string(random() % 60);
        const bytes got = cache.get(other);
        // An empty answer is fine here, as the key may be evicted or not stored yet; a stale or
        // mixed value is not.
        if (!got.empty()) {
            ASSERT_EQ(got, last[other]) << i;
        }
    }
    // Notes which keys still answer before the close. Reads change recency but evict nothing, so
    // the same keys must answer after the reopen.
    std::map<std::string, bool> present;
    for (const auto& [key, value] : last) {
        const bytes got = cache.get(key);
        present[key] = !got.empty();
        if (!got.empty()) {
            EXPECT_EQ(got, value) << key;
        }
    }
    cache.close();
    open(cache);
    for (const auto& [key, value] : last) {
        const bytes got = cache.get(key);
        EXPECT_EQ(!got.empty(), present[key]) << key;
        if (!got.empty()) {
            EXPECT_EQ(got, value) << key;
        }
    }
    cache.close();
    EXPECT_EQ(get64(read_file(index_), 8), 40000u);  // rebuilt, it would hold 500 MiB
}

// 128 bytes of tail and 20 digits give 148, the longest a stored key can be, since a 64-bit number
// has at most 20 digits.
TEST_F(BlobCacheTest, LongestStoredKeyEndsInTheReservedByte) {
    // A 200-byte key whose hash needs all 20 digits: a 148-byte stored key.
    std::string key(200, 'p');
    // Changes only the first byte, which lies outside the stored tail, until the hash reaches 20
    // digits.
    for (char c = 'a'; blob_cache::stored_key(key).size() != 148; ++c) {
        key[0] = c;
    }
    blob_cache cache;
    open(cache);
    ASSERT_TRUE(put(cache, key, pattern(50, 1)));
    cache.close();
    const bytes index = read_file(index_);
    // Byte 147 holds the key's last digit and byte 148 its terminator. Without that zero the index
    // would be rejected at the next open and the value lost.
    EXPECT_NE(index[24 + 147], 0);
    EXPECT_EQ(index[24 + 148], 0);
    open(cache);
    EXPECT_EQ(cache.get(key), pattern(50, 1));
}

TEST_F(BlobCacheTest, RefusesWhatItCannotStore) {
    blob_cache cache;
    EXPECT_FALSE(put(cache, "k", pattern(4, 1)));  // never opened
    EXPECT_TRUE(cache.get("k").empty());
    open(cache);
    const std::uint8_t one = 1;
    EXPECT_FALSE(put(cache, "", pattern(4, 1)));
    EXPECT_FALSE(cache.put("k", nullptr, 4));
    EXPECT_FALSE(cache.put("k", &one, 0));
    // The explicit length 3 keeps the zero byte in the key. Keys on disk end at the first zero, so
    // this one could not be read back whole.
    EXPECT_FALSE(cache.put(std::string("a\0b", 3), &one, 1));
    EXPECT_TRUE(cache.get("").empty());
    EXPECT_TRUE(cache.get("absent").empty());
}

// The cache does not create the folder for its files. It answers with failures and empty values
// instead of throwing, and leaves nothing behind.
TEST_F(BlobCacheTest, FilesThatCannotBeCreatedLeaveTheCacheInert) {
    blob_cache cache;
    cache.open(kdsdk::file_path((dir_ / "missing" / "effects_cache").string()));
    EXPECT_FALSE(put(cache, "k", pattern(4, 1)));
    EXPECT_TRUE(cache.get("k").empty());
    EXPECT_NE(cache.state(), blob_cache::ready);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    // Only close and open again leave that state.
    cache.close();
    open(cache);
    EXPECT_TRUE(put(cache, "k", pattern(4, 1)));
}

// A damaged index is rebuilt, but one that cannot be opened at all must not be deleted to make
// room. The folder inside shows that nothing was removed.
TEST_F(BlobCacheTest, IndexThatCannotBeOpenedIsLeftAlone) {
    fs::create_directories(index_ / "inside");  // a folder where the index file should be
    write_file(data_, pattern(1000, 1));
    blob_cache cache;
    open(cache);
    EXPECT_FALSE(put(cache, "k", pattern(4, 1)));
    EXPECT_TRUE(cache.get("k").empty());
    EXPECT_NE(cache.state(), blob_cache::ready);
    EXPECT_TRUE(fs::exists(index_ / "inside"));
}

TEST_F(BlobCacheTest, ClearDeletesFilesOnlyOfAnOpenCache) {
    blob_cache cache;
    cache.clear();  // never opened: nothing to delete, nothing happens
    open(cache);
    ASSERT_TRUE(put(cache, "k", pattern(4, 1)));
    cache.close();
    cache.clear();  // closed: deletes nothing
    EXPECT_TRUE(fs::exists(index_));
    EXPECT_TRUE(fs::exists(data_));
    open(cache);
    cache.clear();
    EXPECT_EQ(cache.state(), blob_cache::closed);
    EXPECT_FALSE(fs::exists(index_));
    EXPECT_FALSE(fs::exists(data_));
    // Clearing also closes the cache, so it has to be opened again, and it then starts without the
    // old value.
    open(cache);
    EXPECT_TRUE(cache.get("k").empty());
}

// The entry sits in slot 7 with its value at 4096, so the cache must search all the slots and use
// the stored offset. The next put takes slot 0, the first free one.
TEST_F(BlobCacheTest, ReadsAnIndexWrittenByAnotherRun) {
    index_image image(50, 500 * MiB);
    const bytes value = pattern(700, 5);
    image.set(7, blob_cache::stored_key("gallery/thumb.png"), 4096, value.size());
    write_file(index_, image.data);
    bytes data(64 * 1024, 0);
    std::copy(value.begin(), value.end(), data.begin() + 4096);
    write_file(data_, data);
    blob_cache cache;
    open(cache);
    EXPECT_EQ(cache.get("gallery/thumb.png"), value);
    EXPECT_EQ(fs::file_size(data_), 64u * 1024u);  // kept, not rebuilt
    ASSERT_TRUE(put(cache, "next", pattern(10, 1)));
    cache.close();
    EXPECT_EQ(read_slot(read_file(index_), 0).key, blob_cache::stored_key("next"));
}

// The header claims 3 slots in a file with room for 50, which is allowed; the old entry in slot 10
// names bytes 0 to 9, the same ones the new value gets.
TEST_F(BlobCacheTest, SlotsBeyondTheCountAreNotTakenInWithLeftovers) {
    // A file longer than its slot count, with an old entry past the count: not part of the
    // cache, and it must not become part of it when the count grows to cover the file.
    index_image image(50);
    image.set(10, blob_cache::stored_key("stale"), 0, 10);
    put64(image.data, 16, 3);
    write_file(index_, image.data);
    write_file(data_, bytes(64 * 1024, 0));
    {
        blob_cache cache;
        open(cache);
        EXPECT_TRUE(cache.get("stale").empty());
        ASSERT_TRUE(put(cache, "new", pattern(10, 4)));  // the same bytes the leftover names
    }
    // Had the leftover been taken in, this second open would find two values sharing bytes and
    // start over empty, losing new.
    blob_cache cache;
    open(cache);
    EXPECT_EQ(cache.get("new"), pattern(10, 4));
    EXPECT_TRUE(cache.get("stale").empty());
}

// Every case must end in the same state as a first use: default limit, 50 free slots, a 5 MiB data
// file and a working cache. Most cases spoil a single thing in an otherwise valid index, so each
// check has to catch its own.
TEST_F(BlobCacheTest, IndexThatFailsAnyCheckIsRebuiltEmpty) {
    const std::string k1 = blob_cache::stored_key("one");
    const std::string k2 = blob_cache::stored_key("two");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct hostile {
        const char* what;
        bytes index;
    };
    // Builds a valid empty index, applies one edit and returns the bytes.
    auto with = [](auto edit) {
        index_image image;
        edit(image);
        return image.data;
    };
    // Some numbers are chosen to slip past careless arithmetic. A count of 2^63 + 1 times 200
    // wraps to 200 and would seem to fit the file, and an offset of ~0 - 10 plus 100 wraps to 89.
    // Without wrapping, 51 slots need 10224 bytes of 10024, and 65000 + 1000 passes the 65536
    // bytes of data. At 2^53 a double can no longer count up by one.
    const hostile cases[] = {
        {"empty file", bytes{}},
        {"truncated header", bytes(10, 'K')},
        {"wrong magic", with([](index_image& i) { i.data[5] = 'X'; })},
        {"foreign file", pattern(10024, 9)},
        {"limit 0", with([](index_image& i) { put64(i.data, 8, 0); })},
        {"limit beyond 4 GiB", with([](index_image& i) { put64(i.data, 8, 1ull << 40); })},
        {"count past the file", with([](index_image& i) { put64(i.data, 16, 51); })},
        {"count overflowing", with([](index_image& i) { put64(i.data, 16, (1ull << 63) + 1); })},
        {"value past the data", with([&](index_image& i) { i.set(0, k1, 65000, 1000); })},
        {"offset overflowing", with([&](index_image& i) { i.set(0, k1, ~0ull - 10, 100); })},
        {"empty value", with([&](index_image& i) { i.set(0, k1, 0, 0); })},
        {"empty key", with([&](index_image& i) { i.set(0, "", 0, 10); })},
        {"key not terminated", with([&](index_image& i) {
             i.set(0, k1, 0, 10);
             // Fills the whole 152-byte key field, right up to the offset, so no zero ends the
             // key.
             std::fill_n(i.data.begin() + 24, 152, 'z');
         })},
        {"slot number wrong", with([&](index_image& i) {
             i.set(3, k1, 0, 10);
             put64(i.data, 24 + 3 * 200 + 184, 2);
         })},
        {"time not a number", with([&](index_image& i) { i.set(0, k1, 0, 10, nan); })},
        {"use count past counting", with([&](index_image& i) { i.set(0, k1, 0, 10, 0x1p53); })},
        {"one key twice", with([&](index_image& i) {
             // The two ranges are apart, so the repeated key is the only thing wrong.
             i.set(0, k1, 0, 10);
             i.set(1, k1, 100, 10);
         })},
        {"values sharing bytes", with([&](index_image& i) {
             // The second value, 50 to 59, lies wholly inside the first.
             i.set(0, k1, 0, 100);
             i.set(1, k2, 50, 10);
         })},
        {"values at one offset", with([&](index_image& i) {
             // Equal offsets are the edge case of the overlap check: sorting by offset does not
             // tell these two apart.
             i.set(0, k1, 40, 100);
             i.set(1, k2, 40, 10);
         })},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(index_, c.index);
        write_file(data_, pattern(64 * 1024, 1));
        blob_cache cache;
        open(cache);
        // The first get after open maps and checks the files, so the rebuild happens here.
        EXPECT_TRUE(cache.get("one").empty());
        EXPECT_EQ(cache.state(), blob_cache::ready);
        ASSERT_TRUE(put(cache, "fresh", pattern(20, 2)));
        EXPECT_EQ(cache.get("fresh"), pattern(20, 2));
        cache.close();
        // 5 MiB instead of the 64 KiB written above shows that the data file was made anew along
        // with the index.
        EXPECT_EQ(fs::file_size(index_), 10024u);
        EXPECT_EQ(fs::file_size(data_), 5242880u);
        const bytes index = read_file(index_);
        EXPECT_EQ(get64(index, 8), 524288000u);
        EXPECT_EQ(get64(index, 16), 50u);
        EXPECT_EQ(read_slot(index, 0).key, blob_cache::stored_key("fresh"));
        EXPECT_EQ(read_slot(index, 1).in_use, 0u);
    }
}

// Without an index nothing says where values lie in the data, so the 1234 old bytes are given up.
// A mere get is enough to create both files.
TEST_F(BlobCacheTest, MissingIndexBesideOldDataStartsOver) {
    write_file(data_, pattern(1234, 1));
    blob_cache cache;
    open(cache);
    EXPECT_TRUE(cache.get("k").empty());
    EXPECT_EQ(cache.state(), blob_cache::ready);
    EXPECT_EQ(fs::file_size(index_), 10024u);
    EXPECT_EQ(fs::file_size(data_), 5242880u);
}

// Six threads read, write and reopen one cache at once. A get may find nothing, but what it
// returns must be one complete value that was stored under that key.
TEST_F(BlobCacheTest, ConcurrentGetsAndPutsSeeWholeValues) {
    blob_cache cache;
    open(cache);
    constexpr int threads = 6;
    constexpr int keys = 40;
    // Every byte of a value names its key and version, and its size follows from both: a
    // torn or misplaced read shows at once.
    auto make = [](int key, int version) {
        return bytes(static_cast<std::size_t>(1000 + 97 * key + 13 * version),
                     static_cast<std::uint8_t>(key * 5 + version));
    };
    constexpr int versions = 4;
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // 7 has no common factor with 40, so each thread comes by every key; t * 11 makes
                // them start at different ones.
                const int key = (i * 7 + t * 11) % keys;
                const std::string name = "thumb/" + std::to_string(key);
                // Only thread 0 closes, six times in its 300 rounds. Its last round reopens the
                // cache, so it is open again once the threads are done.
                if (t == 0 && i % 50 == 49) {
                    // Closing under the others' feet: their calls answer nothing meanwhile.
                    cache.close();
                    cache.open(kdsdk::file_path(data_.string()));
                } else if ((i + t) % 3 == 0) {
                    const bytes v = make(key, (i + t) % versions);
                    // The result is ignored because the cache may be closed at this moment.
                    cache.put(name, v.data(), v.size());
                } else {
                    const bytes got = cache.get(name);
                    bool whole = got.empty();
                    // The reader cannot know which version was stored last, so any one of the four
                    // will do, provided it matches in full.
                    for (int version = 0; version < versions && !whole; ++version) {
                        whole = got == make(key, version);
                    }
                    if (!whole) {
                        ++bad;
                    }
                }
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(bad.load(), 0);
    // The cache must still be fully usable afterwards. All 40 values together stay far below the
    // 500 MiB limit, so none may be missing.
    for (int key = 0; key < keys; ++key) {
        const bytes v = make(key, 1);
        ASSERT_TRUE(cache.put("thumb/" + std::to_string(key), v.data(), v.size()));
    }
    for (int key = 0; key < keys; ++key) {
        EXPECT_EQ(cache.get("thumb/" + std::to_string(key)), make(key, 1));
    }
}

}  // namespace
