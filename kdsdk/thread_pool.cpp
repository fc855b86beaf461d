#include "kdsdk/thread_pool.h"

#include <utility>

namespace kdsdk {

thread_pool& thread_pool::instance() {
    // Built on first use; C++ makes the construction safe against concurrent first callers.
    // Its destructor runs among the static destructors (inside FreeLibrary on Windows) and
    // therefore never joins: the owner calls stop() beforehand.
    static thread_pool pool;
    return pool;
}

thread_pool::thread_pool(unsigned worker_count) {
    worker_count_ =
        worker_count != 0 ? static_cast<int>(worker_count) : default_worker_count(std::thread::hardware_concurrency());
    state_ = std::make_shared<shared_state>(worker_count_);
    workers_.reserve(static_cast<std::size_t>(worker_count_));
    for (int i = 0; i < worker_count_; ++i) {
        workers_.emplace_back(&thread_pool::worker, state_, worker_count_, i);
    }
}

thread_pool::~thread_pool() {
    if (stopped_) {
        return;
    }
    // Not stopped: this is the process-wide pool being destroyed among the static
    // destructors. On Windows those run under the loader lock when the host unloads the
    // plug-in, and a worker cannot finish its thread exit while that lock is held, so joining
    // here would hang the host. Waking the workers is no better: they would return into code
    // that is about to be unmapped. So the threads are left asleep and detached; each holds
    // its own reference to the shared state, which therefore outlives this object and is
    // released by the system with the process.
    for (std::thread& t : workers_) {
        if (t.joinable()) {
            t.detach();
        }
    }
}

void thread_pool::set_job(int count, thread_job job) {
    state_->job_count = count < 0 ? 0 : count;
    state_->job = std::move(job);
}

void thread_pool::run() {
    shared_state& s = *state_;
    if (stopped_) {
        // No workers left to wake; waiting for them would never end.
        if (s.job) {
            for (int k = 0; k < worker_count_; ++k) {
                s.job(slice(s.job_count, worker_count_, k));
            }
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.done_mutex);
        s.pending = worker_count_;
    }
    {
        std::lock_guard<std::mutex> lock(s.start_mutex);
        for (std::uint8_t& flag : s.start_flags) {
            flag = 1;
        }
    }
    s.start_condition.notify_all();
    std::unique_lock<std::mutex> lock(s.done_mutex);
    s.done_condition.wait(lock, [&s] { return s.pending == 0; });
}

void thread_pool::stop() {
    if (stopped_) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state_->start_mutex);
        state_->stop.store(true);
    }
    state_->start_condition.notify_all();
    for (std::thread& t : workers_) {
        if (t.joinable()) {
            t.join();
        }
    }
    workers_.clear();
    stopped_ = true;
}

int thread_pool::default_worker_count(unsigned hardware_threads) {
    // The standard lets hardware_concurrency() answer 0 when it cannot tell.
    return hardware_threads == 0 ? 1 : static_cast<int>(hardware_threads);
}

thread_worker_data thread_pool::slice(int count, int workers, int index) {
    if (count < 0) {
        count = 0;
    }
    int begin = 0;
    int size = 0;
    for (int k = 0; k <= index && k < workers; ++k) {
        begin += size;
        size = (count - begin) / (workers - k);
    }
    return {begin, begin + size, index};
}

void thread_pool::worker(std::shared_ptr<shared_state> state, int workers, int index) {
    shared_state& s = *state;
    const auto i = static_cast<std::size_t>(index);
    for (;;) {
        if (s.stop.load()) {
            return;
        }
        {
            std::unique_lock<std::mutex> lock(s.start_mutex);
            s.start_condition.wait(lock, [&] { return s.start_flags[i] != 0 || s.stop.load(); });
            s.start_flags[i] = 0;
        }
        if (s.stop.load()) {
            return;
        }
        // The job and its count were written before run() set the start flags under the
        // start mutex, which this worker has since taken: they are visible without a lock.
        const thread_worker_data data = slice(s.job_count, workers, index);
        if (s.job) {
            s.job(data);
        }
        std::lock_guard<std::mutex> lock(s.done_mutex);
        if (--s.pending == 0) {
            s.done_condition.notify_one();
        }
    }
}

}  // namespace kdsdk
