#pragma once
// A fork-join pool for splitting one loop over rows or files: every worker runs the job once
// on its own contiguous slice of [0, count) and the caller blocks until all are done. There
// is no task queue; one run at a time, from one caller.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kdsdk {

struct thread_worker_data {
    int begin = 0;  // first index of the slice
    int end = 0;    // one past the last index
    int index = 0;  // the worker's number, from 0
};

using thread_job = std::function<void(const thread_worker_data&)>;

class thread_pool {
public:
    // The process-wide pool, one worker per hardware thread, built on first use.
    static thread_pool& instance();

    // worker_count 0 takes default_worker_count(std::thread::hardware_concurrency()).
    explicit thread_pool(unsigned worker_count = 0);
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;
    // A pool that was stopped has nothing left to release. One that was not is left running
    // detached (see the definition for why it must never join here).
    ~thread_pool();

    // The job and its count stay in the pool until the next caller replaces them. A negative
    // count is taken as 0. The job must write only data of its own slice and must not throw.
    void set_job(int count, thread_job job);
    // Runs the stored job once on every worker and returns when all have finished. After
    // stop() the slices run one after another on the calling thread instead.
    void run();

    // Wakes every worker, lets it leave and joins it. Call it while the process can still
    // run threads to their end (the plug-in's death hook), never from a job. Idempotent.
    void stop();
    bool stopped() const { return stopped_; }

    int worker_count() const { return worker_count_; }

    // The slice of worker `index` out of `workers` for `count` items: cut in worker order,
    // worker k takes (count - begin_k) / (workers - k) items, so the last takes the rest.
    static thread_worker_data slice(int count, int workers, int index);
    // One worker per hardware thread; a system that cannot tell (0) still gets one, since a
    // pool without workers would return from run() with the job never called.
    static int default_worker_count(unsigned hardware_threads);

private:
    // Everything the workers touch lives here, shared with them, so a pool that must let its
    // threads go (see ~thread_pool) never leaves them with destroyed locks.
    struct shared_state {
        explicit shared_state(int workers) : start_flags(static_cast<std::size_t>(workers), 0) {}

        std::vector<std::uint8_t> start_flags;  // 1: a job waits for that worker
        std::atomic<bool> stop{false};
        std::mutex start_mutex;  // guards start_flags and the stop request
        std::condition_variable start_condition;
        thread_job job;
        int job_count = 0;
        int pending = 0;        // workers not yet done with the current job
        std::mutex done_mutex;  // guards pending
        std::condition_variable done_condition;
    };

    static void worker(std::shared_ptr<shared_state> state, int workers, int index);

    int worker_count_ = 1;
    std::vector<std::thread> workers_;
    std::shared_ptr<shared_state> state_;
    bool stopped_ = false;
};

}  // namespace kdsdk
