/*
 * Checks how a pool cuts a count of items into one slice per worker, and how run() hands those
 * slices out and waits for them. The slicing table is used twice, once on the static slice
 * function and once through real pools, so both must agree. Other tests cover the reuse of
 * threads, a stopped pool, destruction without stop() and the shared instance. The jobs write to
 * plain vectors without locks, which works because each worker keeps to its own elements and the
 * results are read after run() returns.
 */
#include "kdsdk/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kdsdk::thread_pool;
using kdsdk::thread_worker_data;
using slices = std::vector<std::pair<int, int>>;

struct slice_case {
    int count;
    int workers;
    slices expected;  // per worker, in worker order
};

// Slices are contiguous and the later workers take the surplus: 10 items for 4 workers give sizes
// 2, 2, 3 and 3. With fewer items than workers the first ones get empty slices, and a negative
// count is treated like zero.
const slice_case slice_cases[] = {
    {10, 4, {{0, 2}, {2, 4}, {4, 7}, {7, 10}}},
    {3, 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 2}, {2, 3}}},
    {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
    {7, 1, {{0, 7}}},
    {8, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
    {-5, 2, {{0, 0}, {0, 0}}},
};

// Runs the pool once and answers what every worker was handed, checking it was called once.
slices run_and_record(thread_pool& pool, int count) {
    // The -1 marks stay in place for a worker that was never called, so the index check below
    // fails for it as well as the call count.
    std::vector<thread_worker_data> seen(static_cast<std::size_t>(pool.worker_count()), thread_worker_data{-1, -1, -1});
    std::vector<int> calls(seen.size(), 0);
    pool.set_job(count, [&](const thread_worker_data& d) {
        seen[static_cast<std::size_t>(d.index)] = d;
        ++calls[static_cast<std::size_t>(d.index)];
    });
    pool.run();
    slices out;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(calls[i], 1) << "worker " << i;
        EXPECT_EQ(seen[i].index, static_cast<int>(i));
        out.emplace_back(seen[i].begin, seen[i].end);
    }
    return out;
}

TEST(ThreadPoolSlice, CutsInWorkerOrderWithTheLastTakingTheRest) {
    for (const slice_case& c : slice_cases) {
        slices got;
        for (int i = 0; i < c.workers; ++i) {
            const thread_worker_data d = thread_pool::slice(c.count, c.workers, i);
            EXPECT_EQ(d.index, i);
            got.emplace_back(d.begin, d.end);
        }
        EXPECT_EQ(got, c.expected) << "n=" << c.count << " w=" << c.workers;
    }
}

TEST(ThreadPoolSlice, RunHandsEveryWorkerItsSlice) {
    for (const slice_case& c : slice_cases) {
        // The pool gets as many workers as the table row names, even 8 workers for 3 items, so
        // idle workers must be called too.
        thread_pool pool(static_cast<unsigned>(c.workers));
        EXPECT_EQ(run_and_record(pool, c.count), c.expected) << "n=" << c.count << " w=" << c.workers;
        pool.stop();
    }
}

TEST(ThreadPool, NoHardwareCountStillGivesOneWorker) {
    // The standard library may report zero hardware threads when it cannot tell, and a pool
    // without workers could run nothing.
    EXPECT_EQ(thread_pool::default_worker_count(0), 1);
    EXPECT_EQ(thread_pool::default_worker_count(6), 6);
    thread_pool pool;
    EXPECT_GE(pool.worker_count(), 1);
    pool.stop();
}

TEST(ThreadPool, CallerWaitsUntilEverySliceIsDone) {
    thread_pool pool(4);
    // 100003 does not divide by 4 (25000 each, 3 left over), so uneven slices are covered. A gap
    // or an early return would leave a 0, an overlap a 2.
    constexpr int n = 100003;
    std::vector<int> hits(n, 0);
    pool.set_job(n, [&](const thread_worker_data& d) {
        if (d.index == 0) {
            // The slowest slice decides when run() may return.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        for (int i = d.begin; i < d.end; ++i) {
            ++hits[static_cast<std::size_t>(i)];
        }
    });
    pool.run();
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << "item " << i;
    }
    pool.stop();
}

TEST(ThreadPool, JobsOneAfterAnotherReuseTheSameThreads) {
    thread_pool pool(3);
    auto record_threads = [&pool] {
        std::vector<std::thread::id> ids(3);
        pool.set_job(30, [&](const thread_worker_data& d) {
            // Ids are stored by worker index, so comparing two runs also demands that each index
            // stays on the same thread.
            ids[static_cast<std::size_t>(d.index)] = std::this_thread::get_id();
        });
        pool.run();
        return ids;
    };
    const auto first = record_threads();
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(record_threads(), first);
    }
    // Three different ids show that no thread served two workers, and the loop below that the
    // caller served none.
    EXPECT_EQ(std::set<std::thread::id>(first.begin(), first.end()).size(), 3u);
    for (const auto& id : first) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    pool.stop();
}

TEST(ThreadPool, StoppedPoolRunsSlicesOnTheCaller) {
    thread_pool pool(4);
    pool.stop();
    pool.stop();  // a second stop is harmless
    EXPECT_TRUE(pool.stopped());
    std::vector<std::thread::id> ids;
    slices got;
    pool.set_job(10, [&](const thread_worker_data& d) {
        // Appending without a lock is sound only because a stopped pool runs the slices one after
        // another on the calling thread. It also records their order.
        ids.push_back(std::this_thread::get_id());
        got.emplace_back(d.begin, d.end);
    });
    pool.run();
    EXPECT_EQ(got, (slices{{0, 2}, {2, 4}, {4, 7}, {7, 10}}));
    for (const auto& id : ids) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(ThreadPool, UnstoppedPoolIsDestroyedWithoutJoining) {
    // Would hang here if the destructor joined workers it never woke.
    auto pool = std::make_unique<thread_pool>(2);
    int sum = 0;
    std::vector<int> part(2, 0);
    // Each of the two workers notes the size of its slice, 5 and 5, in a vector that outlives the
    // pool.
    pool->set_job(10, [&](const thread_worker_data& d) { part[d.index] = d.end - d.begin; });
    pool->run();
    pool.reset();
    sum = part[0] + part[1];
    EXPECT_EQ(sum, 10);
}

TEST(ThreadPool, InstanceIsOneObjectForConcurrentFirstUse) {
    std::vector<thread_pool*> seen(8, nullptr);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value because the loop goes on changing it while the threads run; seen
        // already has its final size, so its elements stay put.
        callers.emplace_back([&seen, i] { seen[i] = &thread_pool::instance(); });
    }
    for (auto& t : callers) {
        t.join();
    }
    for (thread_pool* p : seen) {
        EXPECT_EQ(p, &thread_pool::instance());
    }
    EXPECT_GE(thread_pool::instance().worker_count(), 1);
}

}  // namespace
