#include "kdsdk/atomic_file.h"

#include <atomic>
#include <string>

#include "kdsdk/files.h"

namespace kdsdk {

namespace {

// Two saves of the same target from one process (two threads, or one object still alive
// while a second is made) must not share a temporary file either.
std::atomic<unsigned long> next_serial{0};

file_path temporary_name(const file_path& target) {
    const unsigned long serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    std::string suffix(1, '.');
    suffix += std::to_string(atomic_file_platform::process_id());
    suffix += '-';
    suffix += std::to_string(serial);
    suffix += ".tmp";
    path_string name = target.native();
    for (char c : suffix) name.push_back(static_cast<path_char>(c));
    return file_path(name);
}

}  // namespace

atomic_file::atomic_file(const file_path& target) : target_(target), temporary_(temporary_name(target)) {}

atomic_file::~atomic_file() {
    if (!done_) discard();
}

bool atomic_file::commit(durability wanted) {
    if (done_) return committed_;
    done_ = true;
    const bool durable = wanted == durability::on_disk;
    if ((!durable || atomic_file_platform::flush_to_disk(temporary_)) &&
        atomic_file_platform::replace(temporary_, target_, durable)) {
        committed_ = true;
        return true;
    }
    remove_file(temporary_);
    return false;
}

void atomic_file::discard() {
    done_ = true;
    remove_file(temporary_);
}

}  // namespace kdsdk
