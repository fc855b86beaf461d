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
    if (open_listing(file_path())) take_record();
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
    entry_ = directory_entry();
}

// The entry's path is rewritten in place: a walk would otherwise make a new string for
// every entry it meets. Every record is a candidate for the queue, the first of a listing
// too: a drive root (and any POSIX folder) need not list "." first, and its first
// sub-folder must still be walked.
void directory_iterator::take_record() {
    const listing_record& r = listing_->record();
    entry_.kind = r.folder ? 1 : 0;
    entry_.path.assign_joined(current_folder_, r.name);
    entry_.link = r.link;
    if (recursive_ && r.folder && !r.system && !r.link && !is_dot_name(r.name)) queue_.push_back(entry_.path);
}

directory_iterator& directory_iterator::increment() {
    if (listing_ == nullptr) return *this;
    if (listing_->next()) {
        take_record();
        return *this;
    }
    // A queued folder that cannot be listed ends the walk, as one that vanished would.
    if (queue_.empty()) {
        end();
        return *this;
    }
    file_path next = std::move(queue_.front());
    queue_.pop_front();
    if (open_listing(next)) take_record();
    return *this;
}

}  // namespace kdsdk
