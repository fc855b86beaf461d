/*
 * Transfers ownership of a mapping between objects and routes the named openings to one
 * constructor, told apart only by their arguments. A moved-from object is left in the closed
 * state, so each handle has a single owner.
 */
#include "kdsdk/mapped_file.h"

#include <utility>

// Ownership moves are the same on every platform: the handles are plain values whose absent
// state (-1 for the file, 0 for the mapping) the header fixes.

namespace kdsdk {

mapped_file::mapped_file(mapped_file&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      view_size_(std::exchange(other.view_size_, 0)),
      opened_(std::exchange(other.opened_, false)),
      mode_(std::exchange(other.mode_, read_only)),
      file_(std::exchange(other.file_, -1)),
      mapping_(std::exchange(other.mapping_, 0)) {}

mapped_file& mapped_file::operator=(mapped_file&& other) noexcept {
    if (this != &other) {
        // Releases the old view and handles before the assignments below overwrite the only record
        // of them.
        close();
        base_ = std::exchange(other.base_, nullptr);
        size_ = std::exchange(other.size_, 0);
        view_size_ = std::exchange(other.view_size_, 0);
        opened_ = std::exchange(other.opened_, false);
        mode_ = std::exchange(other.mode_, read_only);
        file_ = std::exchange(other.file_, -1);
        mapping_ = std::exchange(other.mapping_, 0);
    }
    return *this;
}

mapped_file::~mapped_file() { close(); }

mapped_file mapped_file::open_read_only(const file_path& path) { return mapped_file(path, false); }

mapped_file mapped_file::open_writable(const file_path& path, std::uint64_t size) {
    return mapped_file(path, true, size);
}

mapped_file mapped_file::create_zeroed(const file_path& path, std::uint64_t size) {
    // The flags are no_view false and truncate true: cutting to 0 bytes before growing to size
    // discards the old contents.
    return mapped_file(path, true, size, false, true);
}

}  // namespace kdsdk
