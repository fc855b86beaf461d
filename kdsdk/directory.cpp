#include "kdsdk/directory.h"

#include <utility>

#include "kdsdk/detail/directory_listing.h"

namespace kdsdk {

namespace {

bool is_dot_name(const path_string& name) {
    return name == path_string(1, path_char('.')) || name == path_string(2, path_char('.'));
}

}  // namespace

directory_iterator::directory_iterator() = default;

directory_iterator::directory_iterator(const directory& dir) : folder_(dir.folder), recursive_(dir.recursive != 0) {
    if (open_listing(file_path())) queue_if_walkable();
}

directory_iterator::directory_iterator(directory_iterator&&) noexcept = default;
directory_iterator& directory_iterator::operator=(directory_iterator&&) noexcept = default;
directory_iterator::~directory_iterator() = default;

bool directory_iterator::open_listing(const file_path& relative) {
    current_folder_ = relative;
    listing_ = open_directory_listing(folder_.append(relative));
    if (listing_ == nullptr) end();
    return listing_ != nullptr;
}

void directory_iterator::end() {
    listing_.reset();
    queue_.clear();
    current_folder_ = file_path();
}

// Every record is a candidate, the first of a listing too: a drive root (and any POSIX
// folder) need not list "." first, and its first sub-folder must still be walked.
void directory_iterator::queue_if_walkable() {
    if (!recursive_ || listing_ == nullptr) return;
    const listing_record& r = listing_->record();
    if (r.folder && !r.system && !r.link && !is_dot_name(r.name)) {
        queue_.push_back(current_folder_.append(file_path::from_native(r.name)));
    }
}

directory_entry directory_iterator::current() const {
    directory_entry entry;
    if (listing_ == nullptr) return entry;
    const listing_record& r = listing_->record();
    entry.kind = r.folder ? 1 : 0;
    entry.path = current_folder_.append(file_path::from_native(r.name));
    entry.link = r.link;
    return entry;
}

directory_iterator& directory_iterator::increment() {
    if (listing_ == nullptr) return *this;
    if (listing_->next()) {
        queue_if_walkable();
        return *this;
    }
    // A queued folder that cannot be listed ends the walk, as one that vanished would.
    if (queue_.empty()) {
        end();
        return *this;
    }
    file_path next = std::move(queue_.front());
    queue_.pop_front();
    if (open_listing(next)) queue_if_walkable();
    return *this;
}

}  // namespace kdsdk
