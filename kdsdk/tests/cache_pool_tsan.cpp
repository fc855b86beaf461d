// The thread pool and the blob cache under ThreadSanitizer. TSan cannot share a binary with
// AddressSanitizer, so this is a plain program against a second build of the foundation;
// TSan itself fails the run (exit code 66) on any race it sees.

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kdsdk/blob_cache.h"
#include "kdsdk/tests/support/scratch_folder.h"
#include "kdsdk/thread_pool.h"

namespace {

// A plain int is enough because check is called only on the main thread, after run has returned or
// after the threads are joined.
int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

void pool_runs() {
    kdsdk::thread_pool pool(4);
    std::vector<int> items(1000, 0);
    for (int round = 0; round < 200; ++round) {
        // The increments are not atomic, so this relies on the ranges of one run never overlapping
        // and on run waiting for the workers. Breaking either is a race on items; a skipped or
        // repeated range also shows in the final count, which must be 200 after 200 rounds.
        pool.set_job(static_cast<int>(items.size()), [&](const kdsdk::thread_worker_data& d) {
            for (int i = d.begin; i < d.end; ++i) {
                ++items[static_cast<std::size_t>(i)];
            }
        });
        pool.run();
    }
    for (int v : items) {
        check(v == 200, "every item is done once per run");
        if (v != 200) {
            break;
        }
    }
    pool.stop();
}

void cache_from_threads() {
    const qx_test::scratch_folder folder;
    const kdsdk::file_path path((folder.root() / "effects_cache").string());
    kdsdk::blob_cache cache;
    cache.open(path);
    auto make = [](int key) {
        // Length and fill both follow from the key, so a mixed-up or cut value is recognised: key
        // 3 gives 611 bytes of value 3.
        return std::vector<std::uint8_t>(static_cast<std::size_t>(500 + key * 37), static_cast<std::uint8_t>(key));
    };
    std::vector<std::thread> threads;
    // One counter per thread keeps the test's own bookkeeping free of races; they are read only
    // after the joins.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                const int key = (i * 5 + t) % 30;
                const std::string name = "k" + std::to_string(key);
                // Thread 0 alone reopens the cache, at i = 99, 199, 299 and 399, while the others
                // may be inside put or get.
                if (t == 0 && i % 100 == 99) {
                    cache.close();
                    cache.open(path);
                } else if (i % 3 == 0) {
                    const auto v = make(key);
                    cache.put(name, v.data(), v.size());
                } else {
                    const auto got = cache.get(name);
                    // An empty answer is accepted, since the key may not be stored yet or the
                    // cache may be closed just then.
                    if (!got.empty() && got != make(key)) {
                        ++bad[static_cast<std::size_t>(t)];
                    }
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int b : bad) {
        check(b == 0, "values read while others write are whole");
    }
    cache.clear();
}

}  // namespace

int main() {
    pool_runs();
    cache_from_threads();
    std::printf("%s\n", failures == 0 ? "ok" : "failed");
    return failures == 0 ? 0 : 1;
}
