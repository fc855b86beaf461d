// Blob cache and thread pool against baselines doing the same work, in the same run:
//   cache get      2,000 values of 20 KB read in a random order (a new order every
//                  repetition, the same keys and order on both sides), against
//                  - a copy of each value from one persistent mapping of the cache's own data
//                    file into a new vector (goal: at most 2x),
//                  - SQLite with its default reads and with memory-mapped reads (goal: at
//                    most half the time of the memory-mapped one);
//   cache put      500 new 20 KB values into a cache that is full, so that every store
//                  evicts the value used longest ago, against SQLite doing the same as one
//                  transaction per store: insert the row, delete the row used longest ago
//                  (goal: faster than both);
//   pool run       a memory-bound transform of 128 MiB into 128 MiB on the pool's workers,
//                  against a memcpy of the same bytes, sliced the same way, on as many
//                  waiting threads of the benchmark's own (near 1: memory bandwidth caps
//                  both; a pool that left workers idle would show well above it).
// SQLite runs in WAL mode with synchronous=OFF: the cache never flushes either, so neither
// side waits for the disk. Its reads only read; the cache's also record the use.
//   kdsdk_cache_pool_bench [--repetitions=N]

#include <sqlite3.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_pairs.h"
#include "kdsdk/blob_cache.h"
#include "kdsdk/mapped_file.h"
#include "kdsdk/thread_pool.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

constexpr std::size_t value_size = 20 * 1024;
constexpr int value_count = 2000;
constexpr int puts_per_round = 500;
constexpr std::size_t pool_items = 32u << 20;  // 128 MiB in, 128 MiB out

bytes value_for(int i) {
    bytes v(value_size);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<std::uint8_t>(k * 31 + i * 7);
    return v;
}
std::string key_for(int i) { return "C:/Users/someone/Pictures/captures/capture_" + std::to_string(i) + ".png"; }

// What each side folds over the values it read: sizes and a few bytes of each, so a read
// that answered nothing or the wrong value shows.
std::uint64_t fold(std::uint64_t acc, const bytes& v) {
    if (v.empty()) return acc ^ 0xdeadull;
    return acc * 1099511628211ull + v.size() + v[0] + (v[v.size() / 2] << 8) + (std::uint64_t(v.back()) << 16);
}

std::vector<int> order_for(int rep) {
    std::vector<int> order(value_count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(static_cast<unsigned>(1000 + rep));
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

std::uint64_t expected_fold(const std::vector<bytes>& values, const std::vector<int>& order) {
    std::uint64_t acc = 0;
    for (int i : order) acc = fold(acc, values[static_cast<std::size_t>(i)]);
    return acc;
}

std::uint64_t read64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Offset and size of every value, read from the index file as it lies on disk.
std::vector<std::pair<std::uint64_t, std::uint64_t>> places_from_index(const fs::path& index_path) {
    std::ifstream in(index_path, std::ios::binary);
    const bytes index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places(value_count, {0, 0});
    const std::uint64_t count = read64(index.data() + 16);
    for (std::uint64_t s = 0; s < count && 24 + 200 * (s + 1) <= index.size(); ++s) {
        const std::uint8_t* slot = index.data() + 24 + 200 * s;
        if (slot[192] == 0) continue;
        const std::string stored(reinterpret_cast<const char*>(slot));
        for (int i = 0; i < value_count; ++i) {
            if (kdsdk::blob_cache::stored_key(key_for(i)) == stored) {
                places[static_cast<std::size_t>(i)] = {read64(slot + 152), read64(slot + 160)};
                break;
            }
        }
    }
    return places;
}

// An empty cache whose index allows exactly `limit` bytes of values.
void write_empty_cache(const fs::path& data, std::uint64_t limit) {
    bytes index(24 + 200 * 50, 0);
    std::memcpy(index.data(), "KDMPC\0\0\0", 8);
    for (int i = 0; i < 8; ++i) index[8 + i] = static_cast<std::uint8_t>(limit >> (8 * i));
    index[16] = 50;
    std::ofstream(data.string() + ".header", std::ios::binary)
        .write(reinterpret_cast<const char*>(index.data()), index.size());
    std::ofstream out(data, std::ios::binary);
    const bytes zeros(1 << 20, 0);
    for (int i = 0; i < 5; ++i) out.write(reinterpret_cast<const char*>(zeros.data()), zeros.size());
}

class sqlite_store {
public:
    sqlite_store(const fs::path& file, bool memory_mapped) {
        if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) return;
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=OFF");
        if (memory_mapped) exec("PRAGMA mmap_size=1073741824");
        exec("CREATE TABLE cache(key TEXT PRIMARY KEY, value BLOB NOT NULL, used INTEGER NOT NULL)");
        exec("CREATE INDEX cache_used ON cache(used)");
        ok_ = sqlite3_prepare_v2(db_, "SELECT value FROM cache WHERE key = ?", -1, &get_, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO cache(key, value, used) VALUES(?, ?, ?)", -1, &put_,
                                 nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM cache WHERE key = (SELECT key FROM cache ORDER BY used LIMIT 1)", -1,
                                 &evict_, nullptr) == SQLITE_OK;
    }
    ~sqlite_store() {
        sqlite3_finalize(get_);
        sqlite3_finalize(put_);
        sqlite3_finalize(evict_);
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }

    bytes get(const std::string& key) {
        bytes out;
        sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(get_) == SQLITE_ROW) {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(get_, 0));
            out.assign(p, p + sqlite3_column_bytes(get_, 0));
        }
        sqlite3_reset(get_);
        return out;
    }
    bool put(const std::string& key, const bytes& value, bool evict) {
        bool good = exec("BEGIN");
        sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        sqlite3_bind_int64(put_, 3, ++use_);
        good = sqlite3_step(put_) == SQLITE_DONE && good;
        sqlite3_reset(put_);
        if (evict) {
            good = sqlite3_step(evict_) == SQLITE_DONE && good;
            sqlite3_reset(evict_);
        }
        return exec("COMMIT") && good;
    }
    std::int64_t rows() {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM cache", -1, &s, nullptr);
        const std::int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }

private:
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* evict_ = nullptr;
    std::int64_t use_ = 0;
    bool ok_ = false;
};

void cache_benchmarks(int reps) {
    qx_bench::scratch folder("cache");
    std::vector<bytes> values;
    std::vector<std::string> keys;
    for (int i = 0; i < value_count; ++i) {
        values.push_back(value_for(i));
        keys.push_back(key_for(i));
    }

    // Reads: every side holds the same 2,000 values.
    const fs::path data = folder.at("effects_cache");
    kdsdk::blob_cache cache;
    cache.open(kdsdk::file_path(data.string()));
    sqlite_store plain(folder.at("plain.sqlite"), false);
    sqlite_store mapped(folder.at("mapped.sqlite"), true);
    if (!plain.ok() || !mapped.ok()) {
        std::printf("cache: FAILED, SQLite did not open\n");
        qx_bench::failed() = true;
        return;
    }
    for (int i = 0; i < value_count; ++i) {
        const bytes& v = values[static_cast<std::size_t>(i)];
        const std::string& k = keys[static_cast<std::size_t>(i)];
        if (!cache.put(k, v.data(), v.size()) || !plain.put(k, v, false) || !mapped.put(k, v, false)) {
            std::printf("cache: FAILED, a value was not stored\n");
            qx_bench::failed() = true;
            return;
        }
    }
    const auto places = places_from_index(data.string() + ".header");
    const kdsdk::mapped_file copy_source = kdsdk::mapped_file::open_read_only(kdsdk::file_path(data.string()));
    if (copy_source.base() == nullptr) {
        std::printf("cache: FAILED, the data file did not map\n");
        qx_bench::failed() = true;
        return;
    }

    std::vector<int> order;
    std::uint64_t expected = 0;
    const auto new_order = [&](int rep) {
        order = order_for(rep);
        expected = expected_fold(values, order);
    };
    const auto copy_round = [&](int) {
        std::uint64_t acc = 0;
        for (int i : order) {
            const auto [offset, size] = places[static_cast<std::size_t>(i)];
            const bytes v(copy_source.base() + offset, copy_source.base() + offset + size);
            acc = fold(acc, v);
        }
        return acc == expected;
    };
    const auto cache_round = [&](int) {
        std::uint64_t acc = 0;
        for (int i : order) acc = fold(acc, cache.get(keys[static_cast<std::size_t>(i)]));
        return acc == expected;
    };
    const auto sqlite_round = [&](sqlite_store& db) {
        return [&, p = &db](int) {
            std::uint64_t acc = 0;
            for (int i : order) acc = fold(acc, p->get(keys[static_cast<std::size_t>(i)]));
            return acc == expected;
        };
    };
    qx_bench::paired("cache get / copy from one mapping", "goal <= 2", reps, new_order, copy_round, cache_round);
    qx_bench::paired("cache get / SQLite get (memory-mapped)", "goal <= 0.5", reps, new_order, sqlite_round(mapped),
                     cache_round);
    qx_bench::paired("cache get / SQLite get (default reads)", "lower is better", reps, new_order, sqlite_round(plain),
                     cache_round);
    cache.close();

    // Stores into full stores: each new value pushes out the one used longest ago.
    const fs::path full_data = folder.at("full_cache");
    write_empty_cache(full_data, std::uint64_t(value_count) * value_size);
    kdsdk::blob_cache full;
    full.open(kdsdk::file_path(full_data.string()));
    sqlite_store full_plain(folder.at("full_plain.sqlite"), false);
    sqlite_store full_mapped(folder.at("full_mapped.sqlite"), true);
    for (int i = 0; i < value_count; ++i) {
        const bytes& v = values[static_cast<std::size_t>(i)];
        const std::string& k = keys[static_cast<std::size_t>(i)];
        full.put(k, v.data(), v.size());
        full_plain.put(k, v, false);
        full_mapped.put(k, v, false);
    }
    int round = 0;
    const auto next_round = [&](int) { ++round; };
    // A round stores new keys; afterwards the newest is readable and the store holds as many
    // values as before.
    const auto new_key = [&](int i) { return "new/" + std::to_string(round) + "/" + std::to_string(i); };
    const auto cache_puts = [&](int) {
        bool good = true;
        for (int i = 0; i < puts_per_round; ++i) {
            const bytes& v = values[static_cast<std::size_t>(i)];
            good = full.put(new_key(i), v.data(), v.size()) && good;
        }
        return good;
    };
    const auto sqlite_puts = [&](sqlite_store& db) {
        return [&, p = &db](int) {
            bool good = true;
            for (int i = 0; i < puts_per_round; ++i)
                good = p->put(new_key(i), values[static_cast<std::size_t>(i)], true) && good;
            return good;
        };
    };
    // After a round the first and the last new value read back, the oldest of the original
    // ones is gone from the cache, and SQLite holds as many rows as before.
    const auto verify_puts = [&](sqlite_store& db) {
        return [&, p = &db](int, bool is_ours) {
            const bytes& first = values[0];
            const bytes& last = values[puts_per_round - 1];
            if (is_ours) {
                return full.get(new_key(0)) == first && full.get(new_key(puts_per_round - 1)) == last &&
                       full.get(keys[0]).empty();
            }
            return p->get(new_key(0)) == first && p->get(new_key(puts_per_round - 1)) == last &&
                   p->rows() == value_count;
        };
    };
    qx_bench::paired("cache put (full) / SQLite put (memory-mapped)", "goal < 1", reps, next_round,
                     sqlite_puts(full_mapped), cache_puts, verify_puts(full_mapped));
    qx_bench::paired("cache put (full) / SQLite put (default)", "goal < 1", reps, next_round, sqlite_puts(full_plain),
                     cache_puts, verify_puts(full_plain));
}

void pool_benchmark(int reps) {
    std::vector<std::uint32_t> source(pool_items, 7);
    std::vector<std::uint32_t> target(pool_items, 0);
    kdsdk::thread_pool& pool = kdsdk::thread_pool::instance();
    const int workers = pool.worker_count();
    pool.set_job(static_cast<int>(pool_items), [&](const kdsdk::thread_worker_data& d) {
        for (int i = d.begin; i < d.end; ++i)
            target[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i)] * 3u + 1u;
    });
    const auto clear = [&](int) { std::fill(target.begin(), target.end(), 0u); };
    const auto all = [&](std::uint32_t want) {
        return std::all_of(target.begin(), target.end(), [want](std::uint32_t v) { return v == want; });
    };
    // The baseline's threads are started once and wait between rounds, as the pool's do.
    std::barrier start(workers + 1), done(workers + 1);
    std::atomic<bool> leave{false};
    std::vector<std::thread> team;
    for (int w = 0; w < workers; ++w) {
        const kdsdk::thread_worker_data d = kdsdk::thread_pool::slice(static_cast<int>(pool_items), workers, w);
        team.emplace_back([&, d] {
            for (;;) {
                start.arrive_and_wait();
                if (leave) return;
                std::memcpy(target.data() + d.begin, source.data() + d.begin,
                            static_cast<std::size_t>(d.end - d.begin) * sizeof(std::uint32_t));
                done.arrive_and_wait();
            }
        });
    }
    const auto memcpy_round = [&](int) {
        start.arrive_and_wait();
        done.arrive_and_wait();
        return true;
    };
    const auto pool_round = [&](int) {
        pool.run();
        return true;
    };
    const auto verify = [&](int, bool is_ours) { return all(is_ours ? 22u : 7u); };
    char name[96];
    std::snprintf(name, sizeof name, "pool run / memcpy on %d threads (128 MiB)", workers);
    qx_bench::paired(name, "memory-bound, near 1", reps, clear, memcpy_round, pool_round, verify);
    leave = true;
    start.arrive_and_wait();
    for (std::thread& t : team) t.join();
    pool.stop();
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = qx_bench::repetitions(argc, argv, 15);
    cache_benchmarks(reps);
    pool_benchmark(reps);
    return qx_bench::exit_code();
}
